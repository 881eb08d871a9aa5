import { describe, expect, it } from "vitest";
import type { FolderEntry } from "../documents/noteFiles";
import type { DropTarget } from "../documents/treeOrder";
import { dropMarkOf, dropTargetAt } from "./dropGeometry";
import type { SidebarState } from "./sidebarModel";
import { lineOfRow, lineTop, rowIndexOf, visibleRows } from "./treeRows";

const root = "/n";
const clases: FolderEntry = { name: "Clases", path: "/n/Clases", isDir: true };
const note: FolderEntry = { name: "a.md", path: "/n/a.md", isDir: false };
const viejo: FolderEntry = { name: "Viejo", path: "/n/Viejo", isDir: true };
// "Clases" is open and empty, so a "Vacía" row follows it.
const listings = new Map<string, FolderEntry[]>([
  [root, [clases, note, viejo]],
  [clases.path, []],
]);
const open = new Set([clases.path]);
const tree = visibleRows(root, listings, open);

// The lines: Clases 0–26, its "Vacía" line 26–50, a.md 50–76, Viejo 76–102.
const yOf = (path: string, fraction: number): number => {
  const line = lineOfRow(tree, rowIndexOf(tree, path)!)!;
  return lineTop(tree, line) + fraction * (lineTop(tree, line + 1) - lineTop(tree, line));
};

describe("the drop target at a height of the tree", () => {
  it.each<[string, number, DropTarget]>([
    [
      "the top of a note",
      yOf(note.path, 0.3),
      { kind: "line", dir: root, depth: 0, anchor: note.path, edge: "before" },
    ],
    [
      "the bottom of a note",
      yOf(note.path, 0.6),
      { kind: "line", dir: root, depth: 0, anchor: note.path, edge: "after" },
    ],
    ["the middle of a folder", yOf(viejo.path, 0.5), { kind: "folder", dir: viejo.path }],
    [
      "the bottom of a closed folder",
      yOf(viejo.path, 0.9),
      { kind: "line", dir: root, depth: 0, anchor: viejo.path, edge: "after" },
    ],
    [
      "the top of the open folder's row",
      yOf(clases.path, 0.1),
      { kind: "line", dir: root, depth: 0, anchor: clases.path, edge: "before" },
    ],
    [
      "the empty row of a folder",
      26 + 12,
      { kind: "line", dir: clases.path, depth: 1, anchor: clases.path, edge: "after" },
    ],
    [
      "the last pixel of the empty row",
      49.5,
      { kind: "line", dir: clases.path, depth: 1, anchor: clases.path, edge: "after" },
    ],
    ["above the first row", -10, { kind: "line", dir: root, depth: 0, anchor: clases.path, edge: "before" }],
    ["below the last row", 112, { kind: "line", dir: root, depth: 0, anchor: viejo.path, edge: "after" }],
  ])("over %s", (_, y, target) => {
    expect(dropTargetAt(tree, y, root)).toEqual(target);
  });

  it("is the notes folder itself in an empty tree, and nothing without a notes folder", () => {
    expect(dropTargetAt(visibleRows(root, new Map([[root, []]]), new Set()), 20, root)).toEqual({
      kind: "folder",
      dir: root,
    });
    expect(dropTargetAt(tree, 20, null)).toBeNull();
  });
});

describe("the drop mark", () => {
  const state = (drop: DropTarget): SidebarState => ({
    root,
    listings,
    open,
    selected: null,
    error: null,
    renaming: null,
    drop,
    dragging: null,
    reveal: null,
    menu: null,
  });

  it("draws a line after an open, empty folder under its empty row", () => {
    const after: DropTarget = { kind: "line", dir: root, depth: 0, anchor: clases.path, edge: "after" };
    expect(dropMarkOf(state(after), clases.path, 0)).toBeNull();
    expect(dropMarkOf(state(after), clases.path, 0, true)).toEqual({ className: "drop-after", depth: 0 });
  });

  it("draws the first place inside an open folder on the folder's row, at the inner depth", () => {
    const inside: DropTarget = { kind: "line", dir: clases.path, depth: 1, anchor: clases.path, edge: "after" };
    expect(dropMarkOf(state(inside), clases.path, 0)).toEqual({ className: "drop-after", depth: 1 });
    expect(dropMarkOf(state(inside), clases.path, 0, true)).toBeNull();
  });

  it("marks a folder row to drop into, but never a row for the notes folder itself", () => {
    expect(dropMarkOf(state({ kind: "folder", dir: viejo.path }), viejo.path, 0)).toEqual({
      className: "drop-target",
      depth: 0,
    });
    expect(dropMarkOf(state({ kind: "folder", dir: root }), root, 0)).toBeNull();
  });
});
