// The rows the tree shows, computed from the listings and the open folders.
import type { FolderEntry } from "../documents/noteFiles";
import type { TreeRow } from "../documents/treeOrder";

/** The visible rows in display order, and each row's index by path. */
export interface VisibleRows {
  rows: TreeRow[];
  indexByPath: Map<string, number>;
}

/**
 * The notes folder's entries in order, each open folder followed by its own entries one level
 * deeper. A folder that is open but not listed yet shows nothing below it.
 */
export function visibleRows(
  root: string | null,
  listings: ReadonlyMap<string, readonly FolderEntry[]>,
  open: ReadonlySet<string>,
): VisibleRows {
  const rows: TreeRow[] = [];
  const indexByPath = new Map<string, number>();
  const walk = (dir: string, depth: number): void => {
    for (const entry of listings.get(dir) ?? []) {
      const isOpen = entry.isDir && open.has(entry.path);
      indexByPath.set(entry.path, rows.length);
      rows.push({ path: entry.path, parent: dir, isDir: entry.isDir, open: isOpen, depth });
      if (isOpen) walk(entry.path, depth + 1);
    }
  };
  if (root !== null) walk(root, 0);
  return { rows, indexByPath };
}

/** `visibleRows` that computes again only when the notes folder, a listing or the open set changed. */
export function rowsKeeper(): typeof visibleRows {
  let last: { root: string | null; listings: unknown; open: unknown; rows: VisibleRows } | null = null;
  return (root, listings, open) => {
    if (last === null || last.root !== root || last.listings !== listings || last.open !== open) {
      last = { root, listings, open, rows: visibleRows(root, listings, open) };
    }
    return last.rows;
  };
}
