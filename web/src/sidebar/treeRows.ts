// The rows the tree shows, computed from the listings and the open folders, and the lines they
// are drawn as: every row, and a "Vacía" line below each open folder whose listing is empty.
import type { FolderEntry } from "../documents/noteFiles";
import type { TreeRow } from "../documents/treeOrder";
import { emptyLineHeight, rowHeight } from "./treeGeometry";

/** A drawn line: the row at `row`, or (`empty`) the "Vacía" line below that open, empty folder. */
export interface TreeLine {
  row: number;
  empty: boolean;
}

/** The visible rows in display order, and how they are drawn. */
export interface VisibleRows {
  rows: TreeRow[];
  /** The listed entry of each row. */
  entries: FolderEntry[];
  indexByPath: Map<string, number>;
  /** Each row's place among the entries of its folder (from 1), and their number. */
  posInSet: number[];
  setSize: number[];
  lines: TreeLine[];
  /** The line of each row. */
  lineOfRow: number[];
  /** The top of each line from the top of the tree's lines, and, last, the height of them all. */
  tops: number[];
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
  const tree: VisibleRows = { rows: [], entries: [], indexByPath: new Map(), posInSet: [], setSize: [], lines: [], lineOfRow: [], tops: [] };
  let top = 0;
  const line = (row: number, empty: boolean): void => {
    tree.lines.push({ row, empty });
    tree.tops.push(top);
    top += empty ? emptyLineHeight : rowHeight;
  };
  const walk = (dir: string, depth: number): void => {
    const entries = listings.get(dir) ?? [];
    entries.forEach((entry, place) => {
      const isOpen = entry.isDir && open.has(entry.path);
      const index = tree.rows.length;
      tree.indexByPath.set(entry.path, index);
      tree.rows.push({ path: entry.path, parent: dir, isDir: entry.isDir, open: isOpen, depth });
      tree.entries.push(entry);
      tree.posInSet.push(place + 1);
      tree.setSize.push(entries.length);
      tree.lineOfRow.push(tree.lines.length);
      line(index, false);
      if (!isOpen) return;
      if (listings.get(entry.path)?.length === 0) line(index, true);
      else walk(entry.path, depth + 1);
    });
  };
  if (root !== null) walk(root, 0);
  tree.tops.push(top);
  return tree;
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
