// The cloud listing as a tree below the notes root, built from the listed rows alone. Entries
// the mirror cannot use are reported and left out; two entries at one path are both answered,
// so that the mirror sets that path aside instead of failing the whole listing.
import type { EntryKind, RemoteEntry } from "../mirror/mirrorEntries";
import { compareLocale, isAtOrInside } from "../mirror/mirrorPaths";
import type { ListingColumns } from "./cloudFilesConfig";
import { contractError } from "./corvelaFilesError";
import {
  checkCloudPath,
  isCloudEntryName,
  isNonEmptyText,
  isSha256Hex,
  parentIdOf,
  parseCloudTime,
} from "./cloudValues";
import type { TableRow } from "./tableRows";

/** An entry with the id of the folder it lies in. */
export interface IndexedEntry {
  entry: RemoteEntry;
  parentId: string;
}

/** The tree of one listing. */
interface RemoteTree {
  /** Every usable entry below the root, twins included. */
  entries: RemoteEntry[];
  /** Path → entry, without the paths listed more than once and what lies inside them. */
  index: Map<string, IndexedEntry>;
  /** Paths listed more than once. */
  ambiguous: Set<string>;
  /** Folders with a child the listing leaves out. */
  foreign: Set<string>;
  /** Names and paths left out, in the order met; a path refused by the acceptance rule has its kind. */
  ignored: IgnoredEntry[];
}

/** A name the listing could not place (no kind), or a path it placed and refused. */
export interface IgnoredEntry {
  text: string;
  kind?: EntryKind;
}

interface FolderRow {
  id: string;
  name: unknown;
  parentId: string | null;
}

/** Reads the folder rows: ids and parents must be well formed; names are judged later. */
export function readFolderRows(rows: readonly TableRow[], columns: ListingColumns): FolderRow[] {
  const seen = new Set<string>();
  return rows.map((row) => {
    if (!isNonEmptyText(row.id) || seen.has(row.id)) throw contractError();
    seen.add(row.id);
    return { id: row.id, name: row[columns.name], parentId: parentIdOf(row[columns.parent]) };
  });
}

/** Builds the tree below the root from the folder and file rows. */
export function buildRemoteTree(
  rootId: string,
  folders: readonly FolderRow[],
  files: readonly TableRow[],
  columns: ListingColumns,
  accepts: (path: string, kind: EntryKind) => boolean,
): RemoteTree {
  const foreign = new Set<string>();
  const ignored: IgnoredEntry[] = [];
  const children = new Map<string, FolderRow[]>();
  for (const folder of folders) {
    if (folder.parentId === null) continue;
    const list = children.get(folder.parentId) ?? [];
    list.push(folder);
    children.set(folder.parentId, list);
  }
  const listed: IndexedEntry[] = [];
  // Breadth first from the root; "" is the root's own relative path.
  const folderPaths = new Map<string, string>([[rootId, ""]]);
  const queue: string[] = [rootId];
  while (queue.length > 0) {
    const parentId = queue.shift()!;
    const parentPath = folderPaths.get(parentId)!;
    for (const child of children.get(parentId) ?? []) {
      if (!isCloudEntryName(child.name)) {
        ignored.push({ text: String(child.name) });
        foreign.add(parentId);
        continue;
      }
      const path = parentPath === "" ? child.name : `${parentPath}/${child.name}`;
      if (!accepts(path, "folder")) {
        ignored.push({ text: path, kind: "folder" });
        foreign.add(parentId);
        continue;
      }
      if (folderPaths.has(child.id)) throw contractError();
      folderPaths.set(child.id, path);
      queue.push(child.id);
      listed.push({ entry: { id: child.id, path, kind: "folder", mtime: 0, version: "" }, parentId });
    }
  }
  const seenFiles = new Set<string>();
  for (const row of files) {
    if (!isNonEmptyText(row.id) || seenFiles.has(row.id)) throw contractError();
    seenFiles.add(row.id);
    const folderId = parentIdOf(row[columns.parent]);
    const folderPath = folderId === null ? undefined : folderPaths.get(folderId);
    if (folderId === null || folderPath === undefined) continue;
    const name = row[columns.name];
    if (!isCloudEntryName(name)) {
      ignored.push({ text: String(name) });
      foreign.add(folderId);
      continue;
    }
    const path = folderPath === "" ? name : `${folderPath}/${name}`;
    const sha256 = row[columns.sha256 ?? "sha256"];
    const updatedAt = row[columns.updatedAt ?? "updated_at"];
    if (!accepts(path, "file")) {
      const proper = isSha256Hex(sha256) && typeof updatedAt === "string" && Number.isFinite(Date.parse(updatedAt));
      if (!proper) {
        ignored.push({ text: path, kind: "file" });
        foreign.add(folderId);
        continue;
      }
    }
    if (!isSha256Hex(sha256)) throw contractError();
    listed.push({
      entry: { id: row.id, path, kind: "file", mtime: parseCloudTime(updatedAt), version: sha256.toLowerCase() },
      parentId: folderId,
    });
  }

  const byPath = new Map<string, number>();
  for (const { entry } of listed) {
    checkCloudPath(entry.path);
    byPath.set(entry.path, (byPath.get(entry.path) ?? 0) + 1);
  }
  const ambiguous = new Set([...byPath].filter(([, count]) => count > 1).map(([path]) => path));
  const index = new Map<string, IndexedEntry>();
  for (const indexed of listed) {
    if ([...ambiguous].some((path) => isAtOrInside(indexed.entry.path, path))) continue;
    index.set(indexed.entry.path, indexed);
  }
  const entries = listed.map(({ entry }) => entry).sort((a, b) => compareLocale(a.path, b.path));
  return { entries, index, ambiguous, foreign, ignored };
}
