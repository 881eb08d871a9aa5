import { describe, expect, it } from "vitest";
import {
  canonicalNotesRoot,
  compareDepthThenLocale,
  isAtOrInside,
  isMirrorPath,
  overlaps,
  relativeMirrorPath,
} from "./mirrorPaths";

describe("isMirrorPath", () => {
  // [path, valid]
  const cases: [unknown, boolean][] = [
    ["Plan.md", true],
    ["Clases/2024/Plan.md", true],
    ["Plan_files/imagen 1.png", true],
    ["a b/ñandú.md", true],
    // Shapes that never name a place inside the notes folder
    ["", false],
    ["/Plan.md", false],
    ["Clases//Plan.md", false],
    ["Clases/", false],
    ["./Plan.md", false],
    ["Clases/../Plan.md", false],
    // Characters a cloud name cannot hold
    ["Clases\\Plan.md", false],
    ["Plan:1.md", false],
    ["Plan\u0000.md", false],
    ["Plan\u001f.md", false],
    ["Plan\u007f.md", false],
    [42, false],
  ];
  it.each(cases)("%j → %s", (path, valid) => {
    expect(isMirrorPath(path)).toBe(valid);
  });
});

describe("path relations", () => {
  it("tells inside from a longer name", () => {
    expect(isAtOrInside("Notas/x.md", "Notas")).toBe(true);
    expect(isAtOrInside("Notas", "Notas")).toBe(true);
    expect(isAtOrInside("Notas2/x.md", "Notas")).toBe(false);
    expect(overlaps("Notas", "Notas/x.md")).toBe(true);
    expect(overlaps("Notas/x.md", "Notas")).toBe(true);
    expect(overlaps("Notas/a.md", "Notas/b.md")).toBe(false);
  });

  it("orders shallower paths first, then by locale", () => {
    const paths = ["b/c.md", "é.md", "a/b/c.md", "B.md", "a.md", "a"];
    expect([...paths].sort(compareDepthThenLocale)).toEqual(["a", "a.md", "B.md", "é.md", "b/c.md", "a/b/c.md"]);
  });
});

describe("canonicalNotesRoot", () => {
  // [as held, canonical]
  const cases: [string, string][] = [
    ["/home/ana/Notas", "/home/ana/Notas"],
    ["/home/ana/Notas/", "/home/ana/Notas"],
    ["/home/ana/Notas//", "/home/ana/Notas"],
    ["/", "/"],
    // A POSIX name may hold a backslash
    ["/home/ana/a\\b", "/home/ana/a\\b"],
    ["C:\\Users\\Ana\\Notas\\", "C:/Users/Ana/Notas"],
    ["C:/Users/Ana/Notas", "C:/Users/Ana/Notas"],
  ];
  it.each(cases)("%s → %s", (root, canonical) => {
    expect(canonicalNotesRoot(root)).toBe(canonical);
  });
});

describe("relativeMirrorPath", () => {
  // [root, path, relative]
  const cases: [string, string, string | null][] = [
    ["/home/ana/Notas", "/home/ana/Notas/Plan.md", "Plan.md"],
    ["/home/ana/Notas/", "/home/ana/Notas/Clases/Plan.md", "Clases/Plan.md"],
    ["C:\\Users\\Ana\\Notas", "C:\\Users\\Ana\\Notas\\Clases\\Plan.md", "Clases/Plan.md"],
    ["/home/ana/Notas", "/home/ana/Notas", null],
    ["/home/ana/Notas", "/home/ana/Notas/", null],
    ["/home/ana/Notas", "/home/ana/Notas2/Plan.md", null],
    ["/home/ana/Notas", "/home/ana/notas/Plan.md", null],
    ["/home/ana/Notas", "/home/ana/Notas/a/../b.md", null],
    ["/home/ana/Notas", "/home/ana/Notas/a//b.md", null],
    // On a POSIX folder a backslash is part of the name, not a separator
    ["/home/ana/Notas", "/home/ana/Notas/a\\b.md", "a\\b.md"],
    ["/", "/Plan.md", "Plan.md"],
  ];
  it.each(cases)("%s + %s → %s", (root, path, relative) => {
    expect(relativeMirrorPath(root, path)).toBe(relative);
  });
});
