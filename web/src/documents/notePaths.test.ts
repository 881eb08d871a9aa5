import { describe, expect, it } from "vitest";
import { joinPath } from "./notePaths";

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
  ])("joinPath(%j, %j) is %j", (dir, name, joined) => {
    expect(joinPath(dir, name)).toBe(joined);
  });
});
