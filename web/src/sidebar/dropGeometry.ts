// Where a drag over the tree would land, from the pointer's height, and how the place is marked.
import { dropTarget, type DropTarget } from "../documents/treeOrder";
import type { SidebarState } from "./sidebarModel";
import type { VisibleRows } from "./treeRows";

/** The class of a row; its `data-path` is the entry's path. */
export const rowClass = "tree-row";
/** The class of the "Vacía" row of an open, empty folder; its `data-path` is that folder's path. */
export const emptyFolderClass = "tree-empty";

/**
 * The drop target at the pointer height `y` over the tree body: the row under the horizontal
 * middle of the body, else the place above the first row or below the last one. None without a
 * notes folder.
 */
export function dropTargetAt(body: HTMLElement, y: number, tree: VisibleRows, root: string | null): DropTarget | null {
  if (root === null) return null;
  const box = body.getBoundingClientRect();
  const hit = document.elementFromPoint?.(box.left + box.width / 2, y) ?? null;
  const mark = hit?.closest(`.${rowClass}, .${emptyFolderClass}`) ?? null;
  const index = mark && body.contains(mark) ? tree.indexByPath.get(mark.getAttribute("data-path") ?? "") : undefined;
  if (mark && index !== undefined) {
    if (mark.classList.contains(emptyFolderClass)) return dropTarget(tree.rows, index, 1, root);
    const rect = mark.getBoundingClientRect();
    return dropTarget(tree.rows, index, rect.height > 0 ? (y - rect.top) / rect.height : 0.5, root);
  }
  const first = body.querySelector(`.${rowClass}`);
  if (tree.rows.length > 0 && first !== null && y < first.getBoundingClientRect().top) {
    return dropTarget(tree.rows, -1, 0, root);
  }
  return dropTarget(tree.rows, tree.rows.length, 0, root);
}

/** How the drop target marks one place of the tree. */
export interface DropMark {
  className: "drop-target" | "drop-before" | "drop-after";
  /** For a line: the depth whose indent the line starts at. */
  depth: number;
}

// A line after an open, empty folder at its own depth or shallower belongs below its "Vacía" row.
function lineGoesUnderEmptyFolder(state: SidebarState, target: Extract<DropTarget, { kind: "line" }>, anchorDepth: number): boolean {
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
