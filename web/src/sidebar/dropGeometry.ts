// Where a drag over the tree would land, from the pointer's height, and how the place is marked.
import { dropTarget, type DropTarget } from "../documents/treeOrder";
import type { SidebarState } from "./sidebarModel";
import { lineAt, lineInfo, lineTop, type VisibleRows } from "./treeRows";

/** The class of a row; its `data-path` is the entry's path. */
export const rowClass = "tree-row";
/** The class of the "Vacía" row of an open, empty folder; its `data-path` is that folder's path. */
export const emptyFolderClass = "tree-empty";
/** The class of the box that holds the tree's lines; heights within the tree count from its top. */
export const linesClass = "tree-lines";

/**
 * The drop target at height `y` from the top of the tree's lines: the row there (a "Vacía" line
 * stands for the first place inside its folder), else the place above the first row or below
 * the last one. None without a notes folder. The heights are the model's, since the rows out of
 * view are not drawn.
 */
export function dropTargetAt(tree: VisibleRows, y: number, root: string | null): DropTarget | null {
  if (root === null) return null;
  const at = lineAt(tree, y);
  const line = lineInfo(tree, at);
  if (line !== undefined) {
    if (line.empty) return dropTarget(tree.rows, line.row, 1, root);
    const top = lineTop(tree, at);
    const height = lineTop(tree, at + 1) - top;
    return dropTarget(tree.rows, line.row, height > 0 ? (y - top) / height : 0.5, root);
  }
  return dropTarget(tree.rows, tree.rows.length > 0 && at < 0 ? -1 : tree.rows.length, 0, root);
}

/** How the drop target marks one place of the tree. */
export interface DropMark {
  className: "drop-target" | "drop-before" | "drop-after";
  /** For a line: the depth whose indent the line starts at. */
  depth: number;
}

// A line after an open, empty folder at its own depth or shallower belongs below its "Vacía" row.
function lineGoesUnderEmptyFolder(
  state: SidebarState,
  target: Extract<DropTarget, { kind: "line" }>,
  anchorDepth: number,
): boolean {
  return (
    target.edge === "after" &&
    state.open.has(target.anchor) &&
    state.listings.get(target.anchor)?.length === 0 &&
    target.depth <= anchorDepth
  );
}

/**
 * The mark of the row at `path` (depth `depth`), or of that folder's "Vacía" row when `onEmptyRow`;
 * null when the drop target is elsewhere. The notes folder's own target marks the whole body instead.
 */
export function dropMarkOf(state: SidebarState, path: string, depth: number, onEmptyRow = false): DropMark | null {
  const target = state.drop;
  if (target === null) return null;
  if (target.kind === "folder") {
    return !onEmptyRow && target.dir === path && target.dir !== state.root ? { className: "drop-target", depth } : null;
  }
  if (target.anchor !== path) return null;
  const underEmpty = lineGoesUnderEmptyFolder(state, target, depth);
  if (underEmpty !== onEmptyRow) return null;
  return { className: target.edge === "before" ? "drop-before" : "drop-after", depth: target.depth };
}

/** Whether the drop target is the notes folder itself, which marks the whole tree body. */
export function dropsOnRoot(state: SidebarState): boolean {
  return state.drop?.kind === "folder" && state.drop.dir === state.root;
}
