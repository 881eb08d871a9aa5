import { describe, expect, it } from "vitest";
import {
  attachmentsFolderOf,
  baseName,
  conflictCopyName,
  dirName,
  formatPath,
  isNoteFileName,
  isSameOrInside,
  joinPath,
  parsePath,
} from "./notePaths";

describe("joinPath", () => {
  it.each([
    ["/home/u", "a.md", "/home/u/a.md"],
    ["/home/u/", "a.md", "/home/u/a.md"],
    ["/", "a.md", "/a.md"],
    ["C:\\notas", "a.md", "C:\\notas\\a.md"],
    ["C:\\", "a.md", "C:\\a.md"],
    ["C:/notas", "a.md", "C:/notas/a.md"],
    ["\\\\servidor\\compartido", "a.md", "\\\\servidor\\compartido\\a.md"],
    // A backslash anywhere picks it, even after a forward slash.
    ["C:/notas\\sub", "a.md", "C:/notas\\sub\\a.md"],
    ["C:\\notas/", "a.md", "C:\\notas/a.md"],
    // In a POSIX path a backslash is part of a name, never a separator.
    ["/home/u/a\\b", "c.md", "/home/u/a\\b/c.md"],
    ["/home/u\\", "c.md", "/home/u\\/c.md"],
  ])("joinPath(%j, %j) is %j", (dir, name, joined) => {
    expect(joinPath(dir, name)).toBe(joined);
  });
});

describe("baseName and dirName", () => {
  it.each([
    ["C:\\notas\\a.md", "a.md", "C:\\notas"],
    ["C:\\a.md", "a.md", "C:\\"],
    ["/a.md", "a.md", "/"],
    ["/home/u/a.md", "a.md", "/home/u"],
    ["a.md", "a.md", ""],
    ["C:\\notas/a.md", "a.md", "C:\\notas"],
    ["/home/u/", "/home/u/", "/home/u"],
    ["/home/u/a\\b.md", "a\\b.md", "/home/u"],
  ])("%j has the base name %j and the parent %j", (path, base, parent) => {
    expect(baseName(path)).toBe(base);
    expect(dirName(path)).toBe(parent);
  });
});

describe("isSameOrInside", () => {
  it.each([
    ["C:\\notas", "C:\\notas", true],
    ["C:\\notas\\x.md", "C:\\notas", true],
    ["C:\\notas/x.md", "C:\\notas", true],
    ["C:\\notas2\\x.md", "C:\\notas", false],
    ["c:\\notas\\x.md", "C:\\notas", false],
    ["/home/u/n/x.md", "/home/u/n", true],
    ["/home/u/nx.md", "/home/u/n", false],
    ["/home/u/n\\x.md", "/home/u/n", false],
    ["/home/u/N/x.md", "/home/u/n", false],
  ])("%j inside %j is %s", (path, dir, inside) => {
    expect(isSameOrInside(path, dir)).toBe(inside);
  });
});

describe("isNoteFileName", () => {
  it.each([
    ["a.md", true],
    ["notas.TXT", true],
    ["Plan.Markdown", true],
    ["foto.png", false],
    ["md", false],
    ["a.md.bak", false],
  ])("%j is a note: %s", (name, note) => {
    expect(isNoteFileName(name)).toBe(note);
  });
});

describe("conflictCopyName", () => {
  it.each([
    ["/n/Clase.md", { stem: "Clase (copia)", ext: ".md" }],
    ["/n/Plan.TXT", { stem: "Plan (copia)", ext: ".TXT" }],
    ["/n/a.b.markdown", { stem: "a.b (copia)", ext: ".markdown" }],
    ["/n/sin extensión", { stem: "sin extensión (copia)", ext: ".md" }],
  ])("%j gives %j", (path, name) => {
    expect(conflictCopyName(path, "copia")).toEqual(name);
  });
});

describe("parsePath and formatPath", () => {
  it.each([
    ["C:\\notas\\a.md", { root: "C:", parts: ["notas", "a.md"], separator: "\\", windows: true }],
    ["c:/notas//a.md", { root: "c:", parts: ["notas", "a.md"], separator: "/", windows: true }],
    ["\\\\srv\\docs\\x.pdf", { root: "//srv/docs", parts: ["x.pdf"], separator: "\\", windows: true }],
    ["/home/u/a.md", { root: "/", parts: ["home", "u", "a.md"], separator: "/", windows: false }],
    ["/home/u/a\\b.md", { root: "/", parts: ["home", "u", "a\\b.md"], separator: "/", windows: false }],
    ["\\\\srv", null],
    ["C:", null],
    ["notas/a.md", null],
  ])("parsePath(%j)", (path, parsed) => {
    expect(parsePath(path)).toEqual(parsed);
  });

  it.each([
    ["C:\\notas\\a.md", ["b"], "C:\\b"],
    ["C:\\notas\\a.md", [], "C:\\"],
    ["\\\\srv\\docs\\x.pdf", ["y"], "\\\\srv\\docs\\y"],
    ["\\\\srv\\docs\\x.pdf", [], "\\\\srv\\docs"],
    // Beginning with "/", it is a POSIX path whatever follows.
    ["//srv/docs/x.pdf", ["y"], "/y"],
    ["/home/u/a.md", ["x"], "/x"],
    ["/home/u/a.md", [], "/"],
  ])("formatPath of %j with %j", (path, parts, formatted) => {
    expect(formatPath(parsePath(path)!, parts)).toBe(formatted);
  });
});

describe("attachmentsFolderOf", () => {
  it.each([
    ["C:\\notas\\Clase 1.md", "C:\\notas\\Clase 1_files"],
    ["/u/n/Plan.MARKDOWN", "/u/n/Plan_files"],
    ["/u/n/plan.pdf", "/u/n/plan.pdf_files"],
    ["\\\\srv\\docs\\n.txt", "\\\\srv\\docs\\n_files"],
  ])("of %j is %j", (note, folder) => {
    expect(attachmentsFolderOf(note)).toBe(folder);
  });

  it.each(["C:\\", "/", "notas/a.md", ""])("fails for %j", (note) => {
    expect(() => attachmentsFolderOf(note)).toThrow("Guardá la nota antes de adjuntar archivos.");
  });
});
