import { describe, expect, it } from "vitest";
import type { FileEvent } from "../../documents/changeBus";
import { heldByUnsavedTab, routeFileEvent, writtenNotePath, type EngineOperation } from "./mirrorRouting";

const root = "/home/ana/Notas";

describe("routeFileEvent", () => {
  const cases: Array<[string, FileEvent, EngineOperation | null]> = [
    // Moves: both ends inside, leaving, coming in, neither.
    [
      "a move inside",
      { kind: "moved", from: `${root}/a.md`, to: `${root}/b/a.md`, isDirectory: false },
      { kind: "move", from: "a.md", to: "b/a.md", directory: false },
    ],
    [
      "a folder moved out",
      { kind: "moved", from: `${root}/b`, to: "/home/ana/b", isDirectory: true },
      { kind: "remove", path: "b", directory: true },
    ],
    [
      "a file moved in",
      { kind: "moved", from: "/tmp/c.md", to: `${root}/c.md`, isDirectory: false },
      { kind: "changed", path: "c.md" },
    ],
    ["a move elsewhere", { kind: "moved", from: "/tmp/c.md", to: "/tmp/d.md", isDirectory: false }, null],
    // Single paths.
    [
      "a removal",
      { kind: "removed", path: `${root}/x`, isDirectory: true },
      { kind: "remove", path: "x", directory: true },
    ],
    ["a change", { kind: "changed", path: `${root}/x/y.md` }, { kind: "changed", path: "x/y.md" }],
    ["an opened note asks only for a pass", { kind: "opened", path: `${root}/y.md` }, { kind: "pass" }],
    // Outside the folder, or the folder itself.
    ["a sibling folder with the same prefix", { kind: "changed", path: "/home/ana/Notas2/y.md" }, null],
    ["the folder itself", { kind: "removed", path: root, isDirectory: true }, null],
    ["an opened note elsewhere", { kind: "opened", path: "/home/ana/y.md" }, null],
  ];
  it.each(cases)("%s", (_name, event, expected) => {
    expect(routeFileEvent(root, event)).toEqual(expected);
  });

  it("reads a drive path's backslashes as separators", () => {
    expect(routeFileEvent("C:\\Notas", { kind: "changed", path: "C:\\Notas\\sub\\a.md" })).toEqual({
      kind: "changed",
      path: "sub/a.md",
    });
  });
});

describe("writtenNotePath", () => {
  it.each([
    ["a note", root, `${root}/sub/a.md`, `${root}/sub/a.md`],
    ["an attachment is no note", root, `${root}/adjuntos/foto.png`, null],
    ["a file outside the folder", root, "/home/ana/a.md", null],
    ["a backslashed drive folder keeps its backslashes", "C:\\Notas", "C:/Notas/sub/a.md", "C:\\Notas\\sub\\a.md"],
    ["a slashed drive folder keeps its slashes", "C:/Notas", "C:/Notas/sub/a.md", "C:/Notas/sub/a.md"],
  ])("%s", (_name, vaultPath, written, expected) => {
    expect(writtenNotePath(vaultPath, written)).toBe(expected);
  });
});

describe("heldByUnsavedTab", () => {
  const tabs = [
    { path: `${root}/Sucia.md`, dirty: true },
    { path: `${root}/Limpia.md`, dirty: false },
    { path: null, dirty: true },
    { path: "C:\\Notas\\Sucia.md", dirty: true },
  ];
  it.each([
    ["a note with unsaved edits", `${root}/Sucia.md`, true],
    ["a note saved", `${root}/Limpia.md`, false],
    ["a note no tab shows", `${root}/Otra.md`, false],
    ["a drive path in either spelling", "C:/Notas/Sucia.md", true],
    // On POSIX a backslash belongs to the name.
    ["a POSIX name with a backslash", `${root}\\Sucia.md`, false],
  ])("%s", (_name, path, held) => {
    expect(heldByUnsavedTab(tabs, path)).toBe(held);
  });
});
