import { describe, expect, it } from "vitest";
import { foldersFirst, nameKeys, sortByName, type NamedEntry } from "./nameOrder";
import { sliceBudgetMs, type SliceClock } from "./slicedWork";

const numeric = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

interface Entry extends NamedEntry {
  at: number;
}

// A deterministic shuffle of `names` repeated up to `count` entries, some of them folders.
function entries(names: readonly string[], count: number, seed = 11): Entry[] {
  const made: Entry[] = [];
  for (let at = 0; at < count; at++) {
    seed = (seed * 48271) % 2147483647;
    const name = names[seed % names.length]!;
    made.push({ name: at < names.length ? names[at]! : `${name} ${at % 7}`, isDir: seed % 5 === 0, at });
  }
  return made;
}

const ordinary = [
  "Nota 1.md",
  "Nota 2.md",
  "Nota 10.md",
  "nota 3.md",
  "NOTA 20.md",
  "Nota 02.md",
  "Nota 0.md",
  "Nota 00.md",
  "Clase de matemática.md",
  "Clase de matematica.md",
  "Árbol.md",
  "arbol.md",
  "Ñandú.md",
  "nandu.md",
  "Niño.md",
  "a-b.md",
  "a_b.md",
  "a b.md",
  "a.b.md",
  "ab.md",
  "a(1).md",
  "a[1].md",
  "¿Qué?.md",
  "«cita».md",
  "x9y.md",
  "x10y.md",
  "x9.md",
  "12345678901234567890.md",
  "12345678901234567891.md",
  "99.md",
  "Ünico.md",
  "unico.md",
  "Zeta.md",
  "zeta.md",
  "~tilde.md",
  "#1.md",
  "@a.md",
  "2024-03-01 clase.md",
  "2024-3-1 clase.md",
  "v1.2.10.md",
  "v1.10.2.md",
];

describe("nameKeys", () => {
  it("orders every pair of ordinary names as the collator does", () => {
    const keyOf = nameKeys(numeric);
    const mismatches: string[] = [];
    for (const a of ordinary) {
      for (const b of ordinary) {
        const keyA = keyOf(a)!;
        const keyB = keyOf(b)!;
        const keyed = Math.sign(keyA < keyB ? -1 : keyA > keyB ? 1 : 0);
        if (keyed !== Math.sign(numeric.compare(a, b))) mismatches.push(`${a} / ${b}`);
      }
    }
    expect(mismatches).toEqual([]);
  });

  it.each(["nota 😀.md", "日本.md", "Œuvre.md", "straße.md", "tab\there.md"])("has no key for %j", (name) => {
    expect(nameKeys(numeric)(name)).toBeNull();
  });
});

/** A collator comparing with `compare`. */
function collatorWith(compare: (a: string, b: string) => number): Intl.Collator {
  const made = Object.create(numeric) as Intl.Collator;
  Object.defineProperty(made, "compare", { value: compare });
  return made;
}

describe("sortByName", () => {
  it.each([
    ["ordinary names", ordinary, 5000],
    ["a short listing", ordinary, 40],
    ["names without keys among ordinary ones", [...ordinary, "日本.md", "emoji 😀.md"], 3000],
    ["many ties", ["a.md", "A.md", "á.md", "Á.md", "b.md"], 2000],
  ])("gives the collator's stable order: %s", async (_, names, count) => {
    const given = entries(names, count);
    const copy = [...given];
    expect(await sortByName(given, numeric)).toEqual([...given].sort(foldersFirst(numeric)));
    expect(given).toEqual(copy);
  });

  it("asks the collator about once per entry for names the keys cover", async () => {
    let calls = 0;
    const collator = collatorWith((a, b) => {
      calls++;
      return numeric.compare(a, b);
    });
    const given = entries(ordinary, 20000);
    expect(await sortByName(given, collator)).toEqual([...given].sort(foldersFirst(numeric)));
    // The table of ranks and the check of neighbours; a sort by the collator takes about 14 per entry.
    expect(calls).toBeLessThan(2 * given.length);
  });

  // Each ranks single characters as usual and compares longer names otherwise than the keys.
  const reversed = (text: string): string => [...text].reverse().join("");
  const words = ["Alfa uno.md", "Alfa dos.md", "Alfa tres.md", "Beta uno.md", "Beta dos.md", "Gama uno.md"];
  it.each([
    ["reads names from their end", ordinary, (a: string, b: string) => numeric.compare(reversed(a), reversed(b))],
    // Equal where the keys differ, and otherwise in their order: only the check of ties sees it.
    [
      "weighs only the first five characters",
      words,
      (a: string, b: string) => numeric.compare(a.slice(0, 5), b.slice(0, 5)),
    ],
    [
      "ignores digits",
      ordinary,
      (a: string, b: string) => numeric.compare(a.replace(/[0-9]/g, ""), b.replace(/[0-9]/g, "")),
    ],
  ])("falls back to the collator's sort when it disagrees with the keys: one that %s", async (_, names, compare) => {
    const collator = collatorWith(compare);
    const given = entries(names, 3000);
    expect(await sortByName(given, collator)).toEqual([...given].sort(foldersFirst(collator)));
  });

  it("gives the page back between slices of a long listing", async () => {
    let time = 0;
    let sliceStart = 0;
    const slices: number[] = [];
    const clock: SliceClock = {
      now: () => time,
      pause: async () => {
        slices.push(time - sliceStart);
        sliceStart = time;
      },
    };
    const slow = collatorWith((a, b) => {
      time += 0.002;
      return numeric.compare(a, b);
    });
    const given = entries(ordinary, 50000);
    const sorted = await sortByName(given, slow, clock);
    expect(sorted.map((entry) => entry.at)).toEqual([...given].sort(foldersFirst(numeric)).map((entry) => entry.at));
    expect(slices.length).toBeGreaterThan(5);
    expect(Math.max(...slices, time - sliceStart)).toBeLessThan(2 * sliceBudgetMs);
  });
});
