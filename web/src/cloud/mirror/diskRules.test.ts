import { describe, expect, it } from "vitest";
import {
  bytesAtOnce,
  judgeListedEntry,
  mayStartRead,
  readsAtOnce,
  refusedBeforeWrite,
  stillExpected,
  unchangedSince,
  type ListedVerdict,
  type StatEntry,
  type StatRecord,
} from "./diskRules";
import type { LocalEntry } from "./mirrorEntries";

const record = (kind: "file" | "folder" | "link", fields: Partial<StatRecord> = {}): StatRecord => ({
  isFile: kind === "file",
  isDirectory: kind === "folder",
  isSymlink: kind === "link",
  size: 4,
  mtime: 1_000,
  birthtime: null,
  dev: 1,
  ino: 7,
  ...fields,
});
const listed = (name: string, kind: "file" | "folder" | "link"): StatEntry => ({ name, ...record(kind) });

describe("judgeListedEntry", () => {
  const top = { path: "", inAttachments: false };
  const sub = { path: "Clases", inAttachments: false };
  const attachments = { path: "Plan_files", inAttachments: true };
  const cases: Array<[string, { path: string; inAttachments: boolean }, StatEntry, number, ListedVerdict]> = [
    ["a note at the top", top, listed("Plan.md", "file"), 0, { kind: "file", path: "Plan.md" }],
    ["a note in a folder", sub, listed("Unidad.TXT", "file"), 1, { kind: "file", path: "Clases/Unidad.TXT" }],
    ["a file that is no note", top, listed("suelto.pdf", "file"), 0, { kind: "skip" }],
    [
      "any file in attachments",
      attachments,
      listed("foto.png", "file"),
      1,
      { kind: "file", path: "Plan_files/foto.png" },
    ],
    [
      "a folder in attachments stays in them",
      attachments,
      listed("docs", "folder"),
      1,
      { kind: "folder", path: "Plan_files/docs", inAttachments: true },
    ],
    [
      "an attachments folder",
      top,
      listed("Plan_FILES", "folder"),
      0,
      { kind: "folder", path: "Plan_FILES", inAttachments: true },
    ],
    // Hidden entries and links are passed over in silence.
    ["a hidden note", top, listed(".nota.md", "file"), 0, { kind: "skip" }],
    ["a hidden folder", top, listed(".git", "folder"), 0, { kind: "skip" }],
    ["a linked note", top, listed("Enlace.md", "link"), 0, { kind: "skip" }],
    // A refused name is told of where a copied entry could have stood.
    ["a note named with a colon", top, listed("Hoja:1.md", "file"), 0, { kind: "ignored", path: "Hoja:1.md" }],
    ["a folder named with a colon", sub, listed("a:b", "folder"), 1, { kind: "ignored", path: "Clases/a:b" }],
    [
      "an attachment named with a colon",
      attachments,
      listed("a:b.png", "file"),
      1,
      { kind: "ignored", path: "Plan_files/a:b.png" },
    ],
    ["a file that is no note, named with a colon", top, listed("a:b.pdf", "file"), 0, { kind: "skip" }],
    // Folder levels: one at level 64 is copied, one at 65 is not.
    [
      "a folder at the deepest level",
      sub,
      listed("n", "folder"),
      63,
      { kind: "folder", path: "Clases/n", inAttachments: false },
    ],
    ["a folder below it", sub, listed("n", "folder"), 64, { kind: "tooDeep", path: "Clases/n" }],
    ["a note beside that folder", sub, listed("a.md", "file"), 64, { kind: "file", path: "Clases/a.md" }],
  ];
  it.each(cases)("%s", (_name, folder, entry, depth, verdict) => {
    expect(judgeListedEntry(folder, entry, depth)).toEqual(verdict);
  });
});

describe("mayStartRead", () => {
  it.each([
    ["the first read, however large", 0, 0, bytesAtOnce * 2, true],
    ["a read within both budgets", readsAtOnce - 1, bytesAtOnce - 10, 10, true],
    ["one read too many", readsAtOnce, 0, 1, false],
    ["one byte too many", 1, bytesAtOnce - 10, 11, false],
  ])("%s", (_name, pending, holding, size, may) => {
    expect(mayStartRead(pending, holding, size)).toBe(may);
  });
});

describe("the checks of a write", () => {
  const file = record("file");
  const expected: LocalEntry = { path: "a.md", kind: "file", mtime: 1_000, size: 4, sha256: "ab" };

  it.each([
    ["a new file where nothing is", undefined, undefined, false],
    ["a new file where one appeared", file, undefined, true],
    ["a folder in the way", record("folder"), undefined, true],
    ["a link in the way of an expected file", record("link"), expected, true],
    ["the expected file", file, expected, false],
    ["the expected file gone", undefined, expected, true],
    ["an expected folder", file, { ...expected, kind: "folder" as const }, true],
    ["an entry of another path", file, { ...expected, path: "b.md" }, true],
  ])("before: %s", (_name, before, wanted, refused) => {
    expect(refusedBeforeWrite("a.md", before, wanted)).toBe(refused);
  });

  it.each([
    ["the same version", expected, true],
    ["not described", undefined, false],
    ["another time", { ...expected, mtime: 2_000 }, false],
    ["another size", { ...expected, size: 5 }, false],
    ["another digest", { ...expected, sha256: "cd" }, false],
  ])("fresh: %s", (_name, fresh, still) => {
    expect(stillExpected(fresh, expected)).toBe(still);
  });

  it("lets an expectation without size or digest rest on the time alone", () => {
    expect(
      stillExpected(
        { path: "a.md", kind: "file", mtime: 1_000, size: 9, sha256: "zz" },
        { path: "a.md", kind: "file", mtime: 1_000 },
      ),
    ).toBe(true);
  });

  it.each([
    ["nothing both times", undefined, undefined, true],
    ["the same file", file, { ...file }, true],
    ["a file that appeared", undefined, file, false],
    ["a file that went", file, undefined, false],
    ["a file replaced by another", file, { ...file, ino: 8 }, false],
    ["a file written meanwhile", file, { ...file, mtime: 1_001 }, false],
  ])("between the checks: %s", (_name, before, after, unchanged) => {
    expect(unchangedSince(before, after)).toBe(unchanged);
  });
});
