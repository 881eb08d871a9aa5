import { describe, expect, it } from "vitest";
import type { TreeRow } from "../documents/treeOrder";
import { treeKeyAction } from "./treeKeys";

const rows: TreeRow[] = [
  { path: "/n/Clases", parent: "/n", isDir: true, open: true, depth: 0 },
  { path: "/n/Clases/a.md", parent: "/n/Clases", isDir: false, open: false, depth: 1 },
  { path: "/n/Viejo", parent: "/n", isDir: true, open: false, depth: 0 },
];
const press = (key: string, mods: { ctrlKey?: boolean; metaKey?: boolean } = {}) => ({
  ctrlKey: false,
  metaKey: false,
  key,
  ...mods,
});

describe("the tree's keys", () => {
  it.each([
    ["ArrowDown", -1, { kind: "select", index: 0 }],
    ["ArrowDown", 1, { kind: "select", index: 2 }],
    ["ArrowDown", 2, { kind: "select", index: 0 }],
    ["ArrowUp", -1, { kind: "select", index: 0 }],
    ["ArrowUp", 2, { kind: "select", index: 1 }],
    ["ArrowUp", 0, { kind: "select", index: 0 }],
    ["ArrowRight", 2, { kind: "openFolder", path: "/n/Viejo" }],
    ["ArrowRight", 0, null],
    ["ArrowLeft", 0, { kind: "closeFolder", path: "/n/Clases" }],
    ["ArrowLeft", 2, null],
    ["ArrowLeft", 1, null],
    ["F2", 1, { kind: "rename", path: "/n/Clases/a.md" }],
    ["F2", -1, null],
    ["Delete", 2, { kind: "delete", path: "/n/Viejo" }],
    ["Backspace", 2, null],
    ["Enter", 0, { kind: "toggleFolder", path: "/n/Clases" }],
    [" ", 1, { kind: "openNote", path: "/n/Clases/a.md" }],
    ["a", 1, null],
  ])("%j with row %d selected", (key, selected, action) => {
    expect(treeKeyAction(press(key), rows, selected)).toEqual(action);
  });

  it("deletes with Backspace only together with Ctrl or Cmd", () => {
    expect(treeKeyAction(press("Backspace", { ctrlKey: true }), rows, 1)).toEqual({
      kind: "delete",
      path: "/n/Clases/a.md",
    });
    expect(treeKeyAction(press("Backspace", { metaKey: true }), rows, 1)).toEqual({
      kind: "delete",
      path: "/n/Clases/a.md",
    });
  });

  it("moves nowhere in an empty tree", () => {
    expect(treeKeyAction(press("ArrowDown"), [], -1)).toBeNull();
  });
});
