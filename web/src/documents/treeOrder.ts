// The order the user gave the sidebar's entries by dragging, per directory, in local storage.
// Each window bound to a folder keeps its own map; moves and deletes rewrite the maps of every
// window, so an order never names an entry that is gone or has moved. Nothing here throws: an
// unreadable map is an empty one, and a key whose write failed lives on in memory only.
import { dirName, isSameOrInside } from "./notePaths";
import { boundFolder } from "./windowRegistry";

/** A visible row of the sidebar, in display order. */
export interface TreeRow {
  path: string;
  /** The directory the row is listed in. */
  parent: string;
  isDir: boolean;
  /** A folder shown expanded. */
  open: boolean;
  /** 0 for the notes folder's own children. */
  depth: number;
}

/** The visible rows in display order, as they are read here; an array is one. */
export interface RowList {
  readonly length: number;
  at(index: number): TreeRow | undefined;
}

/** Where dragged entries land: beside the row `anchor` in `dir`, or into the folder `dir`. */
export type DropTarget =
  | { kind: "line"; dir: string; depth: number; anchor: string; edge: "before" | "after" }
  | { kind: "folder"; dir: string };

/** The share of a folder row's height, at its top and at its bottom, that means "beside" rather than "into". */
const dropBand = 0.25;

// Directory path to its children's full paths in the user's order. A Map, not an object, so that
// a stored directory named like an object member ("__proto__") stays plain data.
type TreeOrderMap = ReadonlyMap<string, readonly string[]>;

const baseKey = "corvela_editor_barra_orden";

function treeOrderKey(): string {
  const folder = boundFolder();
  return folder === null ? baseKey : `${baseKey}:${folder}`;
}

function isTreeOrderKey(key: string): boolean {
  return key === baseKey || key.startsWith(baseKey + ":");
}

// Keeps, per directory, the text elements that are its direct children, each once.
function cleanMap(value: unknown): TreeOrderMap {
  const map = new Map<string, readonly string[]>();
  if (typeof value !== "object" || value === null || Array.isArray(value)) return map;
  for (const [dir, list] of Object.entries(value)) {
    if (!Array.isArray(list)) continue;
    const children = list.filter((item): item is string => typeof item === "string" && dirName(item) === dir);
    map.set(dir, [...new Set(children)]);
  }
  return map;
}

function mapText(map: TreeOrderMap): string {
  return JSON.stringify(Object.fromEntries(map));
}

function pageStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

// In one pass over each list, without a sort: a folder may hold tens of thousands of entries.
function orderChildren<T extends { path: string }>(map: TreeOrderMap, dir: string, entries: readonly T[]): T[] {
  const list = map.get(dir);
  if (list === undefined) return [...entries];
  const byPath = new Map<string, T>();
  for (const entry of entries) if (!byPath.has(entry.path)) byPath.set(entry.path, entry);
  const ordered: T[] = [];
  const named = new Set<string>();
  for (const path of list) {
    const entry = byPath.get(path);
    if (entry !== undefined && !named.has(path)) {
      ordered.push(entry);
      named.add(path);
    }
  }
  for (const entry of entries) if (!named.has(entry.path)) ordered.push(entry);
  return ordered;
}

function samePaths(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((path, index) => path === b[index]);
}

function withList(map: TreeOrderMap, dir: string, list: readonly string[]): TreeOrderMap {
  return new Map(map).set(dir, list);
}

/**
 * Where entries dropped on the row at `index` land, with the pointer at `fraction` of that row's
 * height. An index below 0 means above the first row; at or past the end, below the last.
 */
export function dropTarget(rows: RowList, index: number, fraction: number, root: string): DropTarget {
  if (rows.length === 0) return { kind: "folder", dir: root };
  if (index < 0) return { kind: "line", dir: root, depth: 0, anchor: rows.at(0)!.path, edge: "before" };
  if (index >= rows.length)
    return { kind: "line", dir: root, depth: 0, anchor: rows.at(rows.length - 1)!.path, edge: "after" };
  const row = rows.at(index)!;
  const beside = (edge: "before" | "after"): DropTarget => ({
    kind: "line",
    dir: row.parent,
    depth: row.depth,
    anchor: row.path,
    edge,
  });
  if (!row.isDir) return beside(fraction < 0.5 ? "before" : "after");
  if (fraction < dropBand) return beside("before");
  if (fraction <= 1 - dropBand) return { kind: "folder", dir: row.path };
  // Below an open folder the line means its first place inside.
  if (row.open) return { kind: "line", dir: row.path, depth: row.depth + 1, anchor: row.path, edge: "after" };
  return beside("after");
}

/** Whether the target may take the dragged entry: a folder never goes into itself. Files from outside always may. */
export function canDropOn(target: DropTarget, dragged?: TreeRow | null): boolean {
  return !(dragged?.isDir && isSameOrInside(target.dir, dragged.path));
}

/** Whether two targets (either possibly missing) are the same place. */
export function sameDropTarget(a: DropTarget | null | undefined, b: DropTarget | null | undefined): boolean {
  if (!a || !b) return !a && !b;
  if (a.kind === "folder" || b.kind === "folder") return a.kind === b.kind && a.dir === b.dir;
  return a.dir === b.dir && a.depth === b.depth && a.anchor === b.anchor && a.edge === b.edge;
}

function remapMap(map: TreeOrderMap, from: string, to: string, isDir: boolean): TreeOrderMap {
  const within = (path: string, dir: string): boolean => path === dir || (isDir && isSameOrInside(path, dir));
  const remap = (path: string): string => (within(path, from) ? to + path.slice(from.length) : path);
  const oldDir = dirName(from);
  const newDir = dirName(to);
  const changedDir = oldDir !== newDir;
  const next = new Map<string, readonly string[]>();
  for (const [dir, list] of map) {
    // Lists at the target are left from an entry that was there before; they name nothing now.
    if (isDir && within(dir, to)) continue;
    const kept = list.filter((path) => !within(path, to) && !(changedDir && dir === oldDir && path === from));
    next.set(isDir ? remap(dir) : dir, [...new Set(kept.map(remap))]);
  }
  const landing = next.get(newDir);
  if (changedDir && landing !== undefined && !landing.includes(to)) next.set(newDir, [...landing, to]);
  return next;
}

/**
 * A window's orders of the sidebar's entries, and the count of changes that can alter what a
 * listing of the tree shows. The store of the window owns one.
 */
export class TreeOrder {
  // The last map loaded or saved per key; keys whose last write failed are served from here only.
  private readonly memory = new Map<string, TreeOrderMap>();
  // The stored text each map in `memory` was read from or written as: every listing loads the
  // map, and a text that did not change is not parsed and cleaned again.
  private readonly memoryText = new Map<string, string | null>();
  private readonly failedKeys = new Set<string>();
  private changes = 0;
  private movesUnderWay = 0;
  private movesDone: { promise: Promise<void>; resolve: () => void } | null = null;

  /** `storage` is the local storage the orders are kept in, null where it cannot be reached. */
  constructor(private readonly storage: () => Storage | null = pageStorage) {}

  /**
   * The entries of `dir` in the stored order; those the order does not name follow in their given
   * order. A stored order is brought up to date: gone entries leave it, new ones join at its end.
   */
  sortedChildren<T extends { path: string }>(dir: string, entries: readonly T[]): T[] {
    const map = this.loadMap();
    const sorted = orderChildren(map, dir, entries);
    const list = map.get(dir);
    if (list !== undefined) {
      const paths = sorted.map((entry) => entry.path);
      if (!samePaths(paths, list)) this.saveMap(withList(map, dir, paths));
    }
    return sorted;
  }

  /** Stores the order that dropping `dragged` on a line target in `dir` gives its entries. */
  applyDrop(dir: string, entries: readonly { path: string }[], dragged: readonly string[], target: DropTarget): void {
    if (target.kind !== "line" || target.dir !== dir) return;
    const map = this.loadMap();
    const current = orderChildren(map, dir, entries).map((entry) => entry.path);
    const moving = [...new Set(dragged.filter((path) => current.includes(path)))];
    if (moving.length === 0) return;
    const holder = current.find((path) => isSameOrInside(target.anchor, path));
    if (holder !== undefined && moving.includes(holder)) return;
    const rest = current.filter((path) => !moving.includes(path));
    let at: number;
    if (target.anchor === dir) at = 0;
    else if (holder === undefined) at = rest.length;
    else at = rest.indexOf(holder) + (target.edge === "after" ? 1 : 0);
    const next = [...rest.slice(0, at), ...moving, ...rest.slice(at)];
    if (samePaths(next, current)) return;
    this.changes++;
    this.saveMap(withList(map, dir, next));
  }

  /** A counter raised by every change that can alter what a listing of the tree shows. */
  revision(): number {
    return this.changes;
  }

  /** The tree revision, once no rename or delete of an entry is under way. */
  async waitMoves(): Promise<number> {
    while (this.movesDone !== null) await this.movesDone.promise;
    return this.changes;
  }

  /** Marks a rename or delete of an entry as under way; the answer ends the mark (its later calls do nothing). */
  beginMove(): () => void {
    this.changes++;
    if (this.movesDone === null) {
      let resolve!: () => void;
      const promise = new Promise<void>((done) => (resolve = done));
      this.movesDone = { promise, resolve };
    }
    this.movesUnderWay++;
    let ended = false;
    return () => {
      if (ended) return;
      ended = true;
      this.changes++;
      this.movesUnderWay--;
      if (this.movesUnderWay === 0 && this.movesDone !== null) {
        this.movesDone.resolve();
        this.movesDone = null;
      }
    };
  }

  /**
   * Carries the stored orders of every window along a successful rename of `from` to `to`: a
   * rename within a directory keeps the entry's place, a move to another puts it last there.
   */
  moveEntry(from: string, to: string, isDir: boolean): void {
    if (from === to) return;
    this.changes++;
    for (const key of this.keys()) {
      const map = this.loadMap(key);
      if (map.size === 0) continue;
      const next = remapMap(map, from, to, isDir);
      if (mapText(next) !== mapText(map)) this.saveMap(next, key);
    }
  }

  /** Removes a deleted entry (and, for a folder, everything inside it) from the stored orders of every window. */
  forgetEntry(path: string, isDir: boolean): void {
    this.changes++;
    const gone = (entry: string): boolean => entry === path || (isDir && isSameOrInside(entry, path));
    for (const key of this.keys()) {
      const map = this.loadMap(key);
      const next = new Map<string, readonly string[]>();
      for (const [dir, list] of map)
        if (!gone(dir))
          next.set(
            dir,
            list.filter((entry) => !gone(entry)),
          );
      if (mapText(next) !== mapText(map)) this.saveMap(next, key);
    }
  }

  /** The map loaded for `key` (this window's by default), as a plain object. */
  load(key?: string): Record<string, readonly string[]> {
    return Object.fromEntries(this.loadMap(key));
  }

  private loadMap(key = treeOrderKey()): TreeOrderMap {
    const { memory, memoryText } = this;
    const remembered = memory.get(key) ?? new Map<string, readonly string[]>();
    if (this.failedKeys.has(key)) return remembered;
    let text: string | null;
    try {
      const store = this.storage();
      if (store === null) return remembered;
      text = store.getItem(key);
    } catch {
      return remembered;
    }
    if (memory.has(key) && memoryText.has(key) && memoryText.get(key) === text) return remembered;
    let map: TreeOrderMap;
    try {
      map = cleanMap(text === null ? {} : JSON.parse(text));
    } catch {
      map = new Map();
    }
    memory.set(key, map);
    memoryText.set(key, text);
    return map;
  }

  private saveMap(map: TreeOrderMap, key = treeOrderKey()): void {
    this.memory.set(key, map);
    this.memoryText.delete(key);
    if (this.failedKeys.has(key)) return;
    try {
      const store = this.storage();
      if (store === null) throw new Error("no local storage");
      const text = mapText(map);
      store.setItem(key, text);
      this.memoryText.set(key, text);
    } catch {
      this.failedKeys.add(key);
    }
  }

  // The current window's key, those held in memory and those stored: the maps of every window.
  private keys(): string[] {
    const keys = new Set<string>([treeOrderKey(), ...this.memory.keys()]);
    try {
      const store = this.storage();
      for (let index = 0; store !== null && index < store.length; index++) {
        const key = store.key(index);
        if (key !== null && isTreeOrderKey(key)) keys.add(key);
      }
    } catch {
      // A storage that cannot be walked leaves the keys found so far.
    }
    return [...keys];
  }
}
