import { describe, expect, it } from "vitest";
import { scanLinks } from "./linkScanner";
import {
  decodeLinkDestination,
  destinationSuffix,
  linkPathFor,
  markdownLinkFor,
  relativeLinkPath,
  resolveLinkTarget,
  resolveRawDestination,
  unescapeMarkdown,
} from "./noteLinks";
import { formatPath, parsePath, sameRoot, sameSegment } from "./notePaths";

describe("unescapeMarkdown", () => {
  it.each([
    ["&#0;", "\uFFFD"],
    ["&#x110000;", "\uFFFD"],
    ["&#xD800;", "\uFFFD"],
    ["&#X41;&#x1F600;", "A😀"],
    ["&#65;", "A"],
    ["&#12345678;", "&#12345678;"],
    ["&amp;", "&"],
    ["&ntilde;o", "ño"],
    ["&AMP;", "&"],
    ["&Amp;", "&Amp;"],
    ["&nosuchname;", "&nosuchname;"],
    ["\\(a\\)", "(a)"],
    ["a\\b", "a\\b"],
    ["\\\\", "\\"],
    ["%20 stays", "%20 stays"],
    // One pass: an escaped ampersand does not start a reference.
    ["\\&amp;", "&amp;"],
  ])("%j becomes %j", (text, plain) => {
    expect(unescapeMarkdown(text)).toBe(plain);
  });

  it("drops one pair of angle brackets before unescaping", () => {
    expect(decodeLinkDestination("<a b\\>.md>")).toBe("a b>.md");
    expect(decodeLinkDestination("<<x>>")).toBe("<x>");
    expect(decodeLinkDestination("<")).toBe("<");
  });
});

describe("resolveLinkTarget", () => {
  const windowsNote = "C:\\notas\\a\\n.md";
  it.each([
    ["../b/img%201.png", "C:\\notas\\b\\img 1.png"],
    ["img.png?x=1#y", "C:\\notas\\a\\img.png"],
    ["./x/./y.md", "C:\\notas\\a\\x\\y.md"],
    ["/x.png", "C:\\x.png"],
    ["../../../../x", "C:\\x"],
    ["a%2Fb.md", null],
    ["a%5Cb.md", null],
    ["a%00b.md", null],
    ["a%ZZ.md", null],
    ["#sec", null],
    ["?q", null],
    ["", null],
    ["https://x", null],
    ["mailto:a@b.c", null],
    ["C:/x.png", null],
    ["//srv/x", null],
    ["a\\b.png", null],
    ["file:///D:/f/a%20b.png", "D:\\f\\a b.png"],
    ["FILE:///D:/f/x.png", "D:\\f\\x.png"],
    ["file://localhost/D:/f/x.png", "D:\\f\\x.png"],
    ["file://srv/share/x", "\\\\srv\\share\\x"],
    ["file:///home/u/x.png", null],
    ["file://srv:8080/share/x", null],
    ["file://user@srv/share/x", null],
    ["file:///D:/a%2Fb", null],
  ])("from %j, %j resolves to %j", (destination, target) => {
    expect(resolveLinkTarget(windowsNote, destination)).toBe(target);
  });

  const posixNote = "/home/ana/Notas/a/n.md";
  it.each([
    ["../b/img%201.png", "/home/ana/Notas/b/img 1.png"],
    ["/etc/x.png", "/etc/x.png"],
    ["../../../../../../x", "/x"],
    ["file:///home/ana/f.png", "/home/ana/f.png"],
    ["file://localhost/home/ana/f.png", "/home/ana/f.png"],
    ["file://srv/share/x", null],
    ["file:///C:/x.png", null],
    ["file:////C:/x.png", null],
    // A file URL resolves to the path as the file system names it: no empty segments, no
    // trailing separator, and a backslash of the URL is a separator like "/".
    ["file:///home//ana/f.png", "/home/ana/f.png"],
    ["file:///home/ana/", "/home/ana"],
    ["file:///\\etc", "/etc"],
    ["file:////srv/x", "/srv/x"],
    ["file:///home/ana/%2E%2E/f.png", "/home/f.png"],
    ["file://localhost", "/"],
    // A Linux file name may hold a backslash; written percent-encoded it resolves.
    ["a%5Cb.png", "/home/ana/Notas/a/a\\b.png"],
    ["a%2Fb.png", null],
  ])("from a POSIX note, %j resolves to %j", (destination, target) => {
    expect(resolveLinkTarget(posixNote, destination)).toBe(target);
  });

  it("writes a share reached from a note written with slashes with backslashes, as a share", () => {
    // With slashes it would begin with "/" and read as a POSIX path.
    expect(resolveLinkTarget("C:/notas/n.md", "file://srv/share/x.md")).toBe("\\\\srv\\share\\x.md");
    expect(resolveLinkTarget("C:/notas/n.md", "file:///D:/f/x.md")).toBe("D:/f/x.md");
  });

  it("answers null for every destination of a note path that does not parse", () => {
    expect(resolveLinkTarget("notas/n.md", "x.png")).toBeNull();
  });

  it("decodes a raw destination before resolving it", () => {
    expect(resolveRawDestination(posixNote, "<mi foto&#46;png>")).toBe("/home/ana/Notas/a/mi foto.png");
  });
});

describe("relativeLinkPath and linkPathFor", () => {
  it.each([
    ["C:\\notas\\a\\nota.md", "c:\\NOTAS\\b\\img 1.png", "../b/img%201.png"],
    ["C:\\notas\\nota.md", "C:\\notas\\it's (1).png", "it%27s%20%281%29.png"],
    ["C:\\notas\\nota.md", "C:\\notas\\sub\\x*.md", "sub/x%2A.md"],
    ["/home/u/n/nota.md", "/home/u/n/ñ.png", "%C3%B1.png"],
    ["/home/u/n/nota.md", "/home/u/N/x.png", "../N/x.png"],
    ["/home/u/n/nota.md", "/home/u/n/a\\b.png", "a%5Cb.png"],
    ["/home/u/n/nota.md", "/srv/x.png", "../../../srv/x.png"],
    // A folder of the note is written as a path that resolves back to it, never as "".
    ["/home/u/n/nota.md", "/home/u/n", "."],
    ["/nota.md", "/", "."],
    ["C:\\notas\\nota.md", "c:\\NOTAS", "."],
    ["\\\\srv\\docs\\nota.md", "\\\\srv\\docs", "."],
    ["/home/u/n/nota.md", "/home/u", ".."],
  ])("from %j to %j is %j", (note, target, destination) => {
    expect(relativeLinkPath(note, target)).toBe(destination);
    expect(resolveLinkTarget(note, destination)?.toLowerCase()).toBe(target.toLowerCase());
  });

  it.each([
    ["C:\\notas\\n.md", "D:\\x.png"],
    ["C:\\notas\\n.md", "/home/u/x.png"],
    ["/home/u/n.md", "x.png"],
  ])("refuses from %j to %j", (note, target) => {
    expect(() => relativeLinkPath(note, target)).toThrow("Elegí un archivo en la misma unidad que la nota.");
  });

  it.each([
    ["C:\\notas\\n.md", "D:\\fotos\\a b.png", "file:///D:/fotos/a%20b.png"],
    ["C:\\notas\\n.md", "\\\\srv\\docs\\x.pdf", "file://srv/docs/x.pdf"],
    ["C:\\notas\\n.md", "\\\\srv\\mis (docs)\\x.pdf", "file://srv/mis%20(docs)/x.pdf"],
    ["C:\\notas\\n.md", "\\\\srv\\docs (viejo\\x.pdf", "file://srv/docs%20%28viejo/x.pdf"],
    ["C:\\notas\\n.md", "\\\\srv\\a)(b\\x.pdf", "file://srv/a%29%28b/x.pdf"],
    ["C:\\notas\\n.md", "c:\\notas\\x.png", "x.png"],
  ])("linkPathFor from %j to %j is %j", (note, target, destination) => {
    expect(linkPathFor(note, target)).toBe(destination);
  });

  it("refuses a POSIX target from a Windows note", () => {
    expect(() => linkPathFor("C:\\notas\\n.md", "/home/x.png")).toThrow(
      "Elegí un archivo en la misma unidad que la nota.",
    );
  });
});

describe("markdownLinkFor and destinationSuffix", () => {
  it("escapes the label and encodes the destination", () => {
    expect(markdownLinkFor("/n/a.md", "/n/b c.md", "a [b] \\ c\r\nd")).toBe("[a \\[b\\] \\\\ c d](b%20c.md)");
  });

  // Sub- and superscript marks and backticks of a label would otherwise open a span that runs on
  // through the destination or the text after the link, and the link would be lost.
  it.each([
    ["~5 min", "", "[\\~5 min](a~b.md)"],
    ["x^y", "^", "[x\\^y](a~b.md)^"],
    ["x`y", " `", "[x\\`y](a~b.md) `"],
  ])("keeps the link with the label %j followed by %j", (label, after, text) => {
    const written = markdownLinkFor("/n/a.md", "/n/a~b.md", label) + after;
    expect(written).toBe(text);
    expect(scanLinks(written).map((found) => found.link)).toEqual([{ from: 0, to: written.length - after.length }]);
  });

  it.each([
    ["x.md", ""],
    ["x.md?a=1&b=2", "?a=1&amp;b=2"],
    ["x.md#sec (2)", "#sec%20%282%29"],
    ["x.md#a<b>\\c\td", "#a%3Cb%3E%5Cc%09d"],
    ["#only", "#only"],
  ])("the suffix of %j is %j", (destination, suffix) => {
    expect(destinationSuffix(destination)).toBe(suffix);
    // Decoded again as a destination is, the suffix gives back the tail it came from.
    const tail = suffix === "" ? "" : destination.slice(destination.search(/[?#]/));
    expect(decodeURIComponent(unescapeMarkdown(suffix))).toBe(tail);
  });
});

// Seeded random cases: the same seed gives the same cases, so a failure names its seed and run
// and can be replayed. LINK_FUZZ_RUNS and LINK_FUZZ_SEED run it longer or elsewhere, e.g.
// LINK_FUZZ_RUNS=1000000 npx vitest run src/documents/noteLinks.test.ts
const fuzzRuns = Number(import.meta.env.LINK_FUZZ_RUNS ?? 1500);
const fuzzSeed = Number(import.meta.env.LINK_FUZZ_SEED ?? 20240611);
if (!Number.isSafeInteger(fuzzRuns) || fuzzRuns < 1 || !Number.isSafeInteger(fuzzSeed)) {
  throw new Error("LINK_FUZZ_RUNS must be a positive integer and LINK_FUZZ_SEED an integer.");
}
// Long runs get the time they need.
const fuzzTimeout = 5000 + fuzzRuns * 5;

/** A small deterministic generator (mulberry32). */
class Random {
  private state: number;
  constructor(seed: number) {
    this.state = seed >>> 0;
  }
  next(): number {
    this.state = (this.state + 0x6d2b79f5) >>> 0;
    let t = this.state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  }
  int(below: number): number {
    return Math.floor(this.next() * below);
  }
  pick<T>(items: readonly T[]): T {
    return items[this.int(items.length)]!;
  }
  chance(p: number): boolean {
    return this.next() < p;
  }
}

function forEachCase(property: (random: Random) => void): void {
  for (let run = 0; run < fuzzRuns; run++) {
    const random = new Random(fuzzSeed + run * 7919);
    try {
      property(random);
    } catch (error) {
      throw new Error(`seed ${fuzzSeed}, run ${run}: ${error instanceof Error ? error.message : String(error)}`);
    }
  }
}

// Characters a file name may hold: Markdown and URL punctuation, blanks, letters of other
// scripts, an astral character. "\\" and ":" only in POSIX names, where they are name characters.
const sharedChars = [..."aBz09 -_.~%#?&;()[]<>'\"*!`@=+,{}|^$ñÉß\u00a0\t", "😀"];
const posixChars = [...sharedChars, "\\", ":", "\n"];

function randomName(random: Random, windows: boolean): string {
  const chars = windows ? sharedChars : posixChars;
  for (;;) {
    let name = "";
    const length = 1 + random.int(8);
    for (let i = 0; i < length; i++) name += random.pick(chars);
    if (name !== "." && name !== "..") return name;
  }
}

function randomParts(random: Random, windows: boolean, most: number): string[] {
  return Array.from({ length: random.int(most + 1) }, () => randomName(random, windows));
}

function changeCase(random: Random, part: string): string {
  return random.chance(0.5) ? part.toUpperCase() : part;
}

interface PathCase {
  note: string;
  target: string;
}

function randomPathCase(random: Random): PathCase {
  const kind = random.pick(["posix", "drive", "share"] as const);
  const windows = kind !== "posix";
  // A share is written with backslashes: a text beginning with "/" is a POSIX path.
  const separator = kind === "share" || (windows && random.chance(0.5)) ? "\\" : "/";
  const folder = randomParts(random, windows, 4);
  const noteName = randomName(random, windows) + random.pick([".md", ".MD", ".txt"]);
  const write = (root: string, parts: string[]): string => {
    if (kind === "posix") return "/" + parts.join("/");
    if (root.startsWith("//")) return [root.replace(/\//g, "\\"), ...parts].join(separator);
    return root + separator + parts.join(separator);
  };
  const noteRoot =
    kind === "drive" ? random.pick(["C:", "c:", "D:"]) : kind === "share" ? "//srv/" + randomName(random, true) : "/";
  const note = write(noteRoot, [...folder, noteName]);
  // The target shares some leading folders with the note (Windows ones maybe in another letter
  // case): the note itself, its own folder, an ancestor, the root, or a path below any of them.
  const common = random.int(folder.length + 1);
  let targetParts = folder.slice(0, common).map((part) => (windows ? changeCase(random, part) : part));
  if (random.chance(0.1)) targetParts = [...folder, noteName];
  else targetParts.push(...randomParts(random, windows, 3));
  let targetRoot = noteRoot;
  if (windows && random.chance(0.25))
    targetRoot = random.pick(["E:", "e:", "//otro-srv/" + randomName(random, true), "//SRV/x"]);
  return { note, target: write(targetRoot, targetParts) };
}

/** Whether two absolute paths name one entry, as the platform compares them. */
function sameEntry(a: string, b: string): boolean {
  const left = parsePath(a);
  const right = parsePath(b);
  if (!left || !right || !sameRoot(left, right) || left.parts.length !== right.parts.length) return false;
  return left.parts.every((part, i) => sameSegment(part, right.parts[i]!, left.windows));
}

/** Whether a resolved path is written as formatPath writes it: no empty segment, no trailing separator. */
function isCanonical(path: string): boolean {
  const parsed = parsePath(path);
  return parsed !== null && formatPath(parsed, parsed.parts) === path;
}

describe("link round trip (seeded random)", () => {
  it(
    "a link written for a target is found in the note and resolves back to that target",
    () => {
      forEachCase((random) => {
        const { note, target } = randomPathCase(random);
        const label = randomName(random, false);
        const text = markdownLinkFor(note, target, label);
        const links = scanLinks(text).filter((found) => !found.autolink);
        const context = JSON.stringify({ note, target, text });
        expect(links, context).toHaveLength(1);
        expect(links[0]!.link, context).toEqual({ from: 0, to: text.length });
        const resolved = resolveRawDestination(note, text.slice(links[0]!.from, links[0]!.to));
        expect(resolved, context).not.toBeNull();
        expect(isCanonical(resolved!), context).toBe(true);
        expect(sameEntry(resolved!, target), context).toBe(true);
        if (target.startsWith("/")) expect(resolved, context).toBe(target);
      });
    },
    fuzzTimeout,
  );

  const destinationPieces = [
    "",
    "/",
    "//",
    "///",
    ".",
    "..",
    "%2E",
    "%2e%2E",
    "%2F",
    "%5C",
    "\\",
    "a",
    "B c",
    "ñ",
    "%C3%B1",
    "%",
    "%ZZ",
    "?q",
    "#f",
    ":",
    "C:",
    "d:",
    "srv",
    "localhost",
    "file:",
    "FILE:",
    "file://",
    "file:///",
    "x.md",
    "~",
  ];
  const notes = ["/home/ana/Notas/n.md", "/n.md", "C:\\notas\\a\\n.md", "c:/notas/n.md", "\\\\srv\\docs\\n.md"];

  it(
    "every destination that resolves gives a path in the note's kind, written canonically",
    () => {
      forEachCase((random) => {
        const note = random.pick(notes);
        let destination = "";
        for (let i = 1 + random.int(7); i > 0; i--) destination += random.pick(destinationPieces);
        const resolved = resolveLinkTarget(note, destination);
        if (resolved === null) return;
        const context = JSON.stringify({ note, destination, resolved });
        expect(isCanonical(resolved), context).toBe(true);
        expect(parsePath(resolved)!.windows, context).toBe(parsePath(note)!.windows);
      });
    },
    fuzzTimeout,
  );
});
