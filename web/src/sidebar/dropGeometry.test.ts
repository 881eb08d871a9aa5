import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FolderEntry } from "../documents/noteFiles";
import type { DropTarget } from "../documents/treeOrder";
import { dropMarkOf, dropTargetAt } from "./dropGeometry";
import type { SidebarState } from "./sidebarModel";
import { layOutTree } from "./testing/sidebarFixture";
import { visibleRows } from "./treeRows";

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

let body: HTMLElement;
let layout: ReturnType<typeof layOutTree>;

beforeEach(() => {
  body = document.createElement("div");
  body.setAttribute("role", "tree");
  const mark = (className: string, path: string): void => {
    const element = document.createElement("div");
    element.className = className;
    element.dataset.path = path;
    body.append(element);
  };
  mark("tree-row dir", clases.path);
  mark("tree-empty", clases.path);
  mark("tree-row file", note.path);
  mark("tree-row dir", viejo.path);
  document.body.append(body);
  layout = layOutTree();
});

afterEach(() => {
  body.remove();
  Reflect.deleteProperty(document, "elementFromPoint");
});

describe("the drop target under the pointer", () => {
  it.each<[string, () => number, DropTarget]>([
    ["the top of a note", () => layout.yOf(note.path, 0.3), { kind: "line", dir: root, depth: 0, anchor: note.path, edge: "before" }],
    ["the bottom of a note", () => layout.yOf(note.path, 0.6), { kind: "line", dir: root, depth: 0, anchor: note.path, edge: "after" }],
    ["the middle of a folder", () => layout.yOf(viejo.path, 0.5), { kind: "folder", dir: viejo.path }],
    ["the bottom of a closed folder", () => layout.yOf(viejo.path, 0.9), { kind: "line", dir: root, depth: 0, anchor: viejo.path, edge: "after" }],
    ["the empty row of a folder", () => layout.yOf(clases.path, 1.5), { kind: "line", dir: clases.path, depth: 1, anchor: clases.path, edge: "after" }],
    ["above the first row", () => 90, { kind: "line", dir: root, depth: 0, anchor: clases.path, edge: "before" }],
    ["below the last row", () => layout.below(), { kind: "line", dir: root, depth: 0, anchor: viejo.path, edge: "after" }],
  ])("over %s", (_, y, target) => {
    expect(dropTargetAt(body, y(), tree, root)).toEqual(target);
  });

  it("is the notes folder itself in an empty tree, and nothing without a notes folder", () => {
    body.replaceChildren();
    expect(dropTargetAt(body, 120, visibleRows(root, new Map([[root, []]]), new Set()), root)).toEqual({ kind: "folder", dir: root });
    expect(dropTargetAt(body, 120, tree, null)).toBeNull();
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
    expect(dropMarkOf(state({ kind: "folder", dir: viejo.path }), viejo.path, 0)).toEqual({ className: "drop-target", depth: 0 });
    expect(dropMarkOf(state({ kind: "folder", dir: root }), root, 0)).toBeNull();
  });
});
