// The rows the tree shows, computed from the listings and the open folders, and the lines they
// are drawn as: every row, and a "Vacía" line below each open folder whose listing is empty.
//
// The tree is kept as runs: stretches of one folder's listing shown one below the other, cut
// where an open folder's own rows come in. Building it costs a step per folder, not per note, and
// a row is made only when asked for, so that a folder of 50,000 notes opens without holding the
// page; the rows near the view are the only ones ever made.
import type { FolderEntry } from "../documents/noteFiles";
import { dirName } from "../documents/notePaths";
import type { RowList, TreeRow } from "../documents/treeOrder";
import { emptyLineHeight, rowHeight } from "./treeGeometry";

/** A drawn line: the row at `row`, or (`empty`) the "Vacía" line below that open, empty folder. */
interface TreeLine {
  row: number;
  empty: boolean;
}

// Entries `from` to `to` of the listing of `dir`, shown from row `firstRow`, line `firstLine` and
// height `top` on; or (`emptyOf` at or above 0) the "Vacía" line below the folder at that row.
interface Run {
  dir: string;
  listing: readonly FolderEntry[];
  from: number;
  to: number;
  depth: number;
  emptyOf: number;
  firstRow: number;
  firstLine: number;
  top: number;
}

/** The visible rows in display order, and how they are drawn. Made by `visibleRows`, read by the functions below. */
export interface VisibleRows {
  /** The rows, each made when it is first asked for. */
  readonly rows: RowList;
  readonly lineCount: number;
  /** The height of all lines together. */
  readonly height: number;
  readonly runs: readonly Run[];
  readonly rowRuns: readonly Run[];
  readonly open: ReadonlySet<string>;
  readonly made: Map<number, TreeRow>;
  readonly found: Map<string, number | undefined>;
}

// Where in each listing the folders are; a listing is replaced, never changed, so this holds.
const folderPlaces = new WeakMap<readonly FolderEntry[], number[]>();

function foldersOf(listing: readonly FolderEntry[]): number[] {
  let places = folderPlaces.get(listing);
  if (places === undefined) {
    places = [];
    for (let at = 0; at < listing.length; at++) if (listing[at]!.isDir) places.push(at);
    folderPlaces.set(listing, places);
  }
  return places;
}

// The last of `runs` whose `key` is at or below `value` (runs are in display order); -1 when none is.
function lastAtOrBelow(runs: readonly Run[], key: (run: Run) => number, value: number): number {
  let low = 0;
  let high = runs.length - 1;
  let found = -1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (key(runs[middle]!) <= value) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}

function runOfRow(tree: VisibleRows, row: number): Run | undefined {
  if (row < 0 || row >= tree.rows.length) return undefined;
  return tree.rowRuns[lastAtOrBelow(tree.rowRuns, (run) => run.firstRow, row)];
}

function runOfLine(tree: VisibleRows, line: number): Run | undefined {
  if (line < 0 || line >= tree.lineCount) return undefined;
  return tree.runs[lastAtOrBelow(tree.runs, (run) => run.firstLine, line)];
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
  const runs: Run[] = [];
  let rowCount = 0;
  let lineCount = 0;
  let height = 0;
  const add = (run: Omit<Run, "firstRow" | "firstLine" | "top">): void => {
    runs.push({ ...run, firstRow: rowCount, firstLine: lineCount, top: height });
    if (run.emptyOf >= 0) {
      lineCount += 1;
      height += emptyLineHeight;
    } else {
      rowCount += run.to - run.from;
      lineCount += run.to - run.from;
      height += (run.to - run.from) * rowHeight;
    }
  };
  const walk = (dir: string, depth: number): void => {
    const listing = listings.get(dir) ?? [];
    let from = 0;
    for (const at of foldersOf(listing)) {
      const folder = listing[at]!;
      if (!open.has(folder.path)) continue;
      add({ dir, listing, from, to: at + 1, depth, emptyOf: -1 });
      from = at + 1;
      if (listings.get(folder.path)?.length === 0)
        add({ dir: folder.path, listing: [], from: 0, to: 0, depth, emptyOf: rowCount - 1 });
      else walk(folder.path, depth + 1);
    }
    if (from < listing.length) add({ dir, listing, from, to: listing.length, depth, emptyOf: -1 });
  };
  if (root !== null) walk(root, 0);

  const tree: VisibleRows = {
    rows: {
      length: rowCount,
      at: (index) => rowAt(tree, index),
    },
    lineCount,
    height,
    runs,
    rowRuns: runs.filter((run) => run.emptyOf < 0),
    open,
    made: new Map(),
    found: new Map(),
  };
  return tree;
}

/** The listed entry of a row. */
export function entryAt(tree: VisibleRows, row: number): FolderEntry | undefined {
  const run = runOfRow(tree, row);
  return run?.listing[run.from + row - run.firstRow];
}

// The same record for a row every time it is asked for, so that its view is drawn again only
// when the tree changed.
function rowAt(tree: VisibleRows, row: number): TreeRow | undefined {
  const made = tree.made.get(row);
  if (made !== undefined) return made;
  const run = runOfRow(tree, row);
  const entry = run?.listing[run.from + row - run.firstRow];
  if (run === undefined || entry === undefined) return undefined;
  const record: TreeRow = {
    path: entry.path,
    parent: run.dir,
    isDir: entry.isDir,
    open: entry.isDir && tree.open.has(entry.path),
    depth: run.depth,
  };
  tree.made.set(row, record);
  return record;
}

/** A row's place among the entries of its folder (from 1), and their number. */
export function placeOf(tree: VisibleRows, row: number): { posInSet: number; setSize: number } {
  const run = runOfRow(tree, row);
  return run === undefined
    ? { posInSet: 0, setSize: 0 }
    : { posInSet: run.from + row - run.firstRow + 1, setSize: run.listing.length };
}

/** The row of a path, when it is visible. */
export function rowIndexOf(tree: VisibleRows, path: string): number | undefined {
  if (tree.found.has(path)) return tree.found.get(path);
  // Its own folder's runs, looked through once per path; any run when the folder is not found.
  const parent = dirName(path);
  const own = tree.rowRuns.filter((run) => run.dir === parent);
  let index: number | undefined;
  for (const run of own.length > 0 ? own : tree.rowRuns) {
    for (let at = run.from; at < run.to && index === undefined; at++) {
      if (run.listing[at]!.path === path) index = run.firstRow + at - run.from;
    }
    if (index !== undefined) break;
  }
  tree.found.set(path, index);
  return index;
}

/** What a line shows. */
export function lineInfo(tree: VisibleRows, line: number): TreeLine | undefined {
  const run = runOfLine(tree, line);
  if (run === undefined) return undefined;
  return run.emptyOf >= 0
    ? { row: run.emptyOf, empty: true }
    : { row: run.firstRow + line - run.firstLine, empty: false };
}

/** The top of a line from the top of the lines; the line after the last one starts at their whole height. */
export function lineTop(tree: VisibleRows, line: number): number {
  if (line >= tree.lineCount) return tree.height;
  const run = runOfLine(tree, Math.max(0, line));
  return run === undefined ? 0 : run.top + (line - run.firstLine) * rowHeight;
}

/** The line of a row. */
export function lineOfRow(tree: VisibleRows, row: number): number | undefined {
  const run = runOfRow(tree, row);
  return run === undefined ? undefined : run.firstLine + row - run.firstRow;
}

/** The line at height `y` from the top of the lines: -1 above the first line, the number of lines below the last. */
export function lineAt(tree: VisibleRows, y: number): number {
  if (y < 0) return -1;
  if (y >= tree.height) return tree.lineCount;
  const run = tree.runs[lastAtOrBelow(tree.runs, (r) => r.top, y)]!;
  return run.emptyOf >= 0 ? run.firstLine : run.firstLine + Math.floor((y - run.top) / rowHeight);
}

/** The lines that reach into the heights from `from` to `to`: the first one and the one after the last. */
export function linesBetween(tree: VisibleRows, from: number, to: number): { first: number; end: number } {
  if (tree.lineCount === 0 || to <= from) return { first: 0, end: 0 };
  const first = Math.min(Math.max(0, lineAt(tree, from)), tree.lineCount);
  const last = lineAt(tree, Math.max(0, to - 0.5));
  return { first, end: Math.min(tree.lineCount, Math.max(first, last + 1)) };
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
