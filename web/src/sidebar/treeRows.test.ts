import { describe, expect, it } from "vitest";
import type { FolderEntry } from "../documents/noteFiles";
import { visibleRows } from "./treeRows";

const entry = (path: string, isDir = false): FolderEntry => ({ name: path.slice(path.lastIndexOf("/") + 1), path, isDir });

describe("the rows and lines of the tree", () => {
  // Clases is open with a sub-folder Vacía (open, empty) and one note; Nueva is open but not listed yet.
  const listings = new Map<string, FolderEntry[]>([
    ["/n", [entry("/n/Clases", true), entry("/n/Nueva", true), entry("/n/x.md")]],
    ["/n/Clases", [entry("/n/Clases/Sub", true), entry("/n/Clases/a.md")]],
    ["/n/Clases/Sub", []],
  ]);
  const tree = visibleRows("/n", listings, new Set(["/n/Clases", "/n/Clases/Sub", "/n/Nueva"]));

  it("draws each row, and a line below an open folder whose listing is empty", () => {
    const drawn = tree.lines.map((line) => `${line.empty ? "Vacía of " : ""}${tree.rows[line.row]!.path}`);
    expect(drawn).toEqual(["/n/Clases", "/n/Clases/Sub", "Vacía of /n/Clases/Sub", "/n/Clases/a.md", "/n/Nueva", "/n/x.md"]);
    expect(tree.tops).toEqual([0, 26, 52, 76, 102, 128, 154]);
    expect(tree.lineOfRow).toEqual([0, 1, 3, 4, 5]);
  });

  it("gives each row its level, and its place and count among its folder's entries", () => {
    expect(tree.rows.map((row) => [row.depth, row.open])).toEqual([
      [0, true],
      [1, true],
      [1, false],
      [0, true],
      [0, false],
    ]);
    expect(tree.posInSet).toEqual([1, 1, 2, 2, 3]);
    expect(tree.setSize).toEqual([3, 2, 2, 3, 3]);
    expect(tree.entries[tree.indexByPath.get("/n/Clases/a.md")!]?.name).toBe("a.md");
  });

  it("is empty without a notes folder", () => {
    const none = visibleRows(null, listings, new Set());
    expect([none.rows, none.lines, none.tops]).toEqual([[], [], [0]]);
  });
});
