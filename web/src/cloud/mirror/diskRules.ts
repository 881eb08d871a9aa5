// The rules of the mirror's disk side over plain records: when two stat records are one unchanged
// file, what a snapshot makes of a listed entry, which time a file reports, when another read may
// start, and when a write is refused. The adapter does the reading and writing around them.
import { hasNoteName, isAttachmentsFolderName, isCopySegment, maxFolderLevel } from "./copyPaths";
import type { EntryInfo } from "../../shell/commandTable";
import type { LocalEntry } from "./mirrorEntries";

/** What `lstat` gives, without following a link: the listing's facts less the access ones. */
export type StatRecord = Omit<EntryInfo, "mode" | "readonly">;

/** One entry of a detailed listing: its name and what `lstat` gives of it. */
export interface StatEntry extends StatRecord {
  name: string;
}

/** A folder's detailed listing, with the facts of the folder that was read; or its failure. */
export type StatListing = { entries: StatEntry[]; folder: StatRecord } | { error: string };

/** A file's digest, with the record it had when it was read. */
export interface Hashed {
  record: StatRecord;
  sha256: string;
}

/** A file the adapter wrote: its digest and record right after, and the time the engine gave. */
export interface Written extends Hashed {
  /** The cloud version's time. */
  mtime: number;
}

/** Whether a failure of the file-system service says that nothing is at the path. */
export function isNotFoundError(error: unknown): boolean {
  const text = error instanceof Error ? error.message : String(error);
  return /\bENOENT\b|\bos error [23]\b|no such file|not found|does not exist/i.test(text);
}

export function modificationTime(record: StatRecord): number {
  return record.mtime ?? 0;
}

/** Whether two stat records describe one unchanged file. */
export function samePhysicalFile(a: StatRecord, b: StatRecord): boolean {
  return (
    a.isFile === b.isFile &&
    a.isDirectory === b.isDirectory &&
    a.isSymlink === b.isSymlink &&
    a.size === b.size &&
    modificationTime(a) === modificationTime(b) &&
    a.dev === b.dev &&
    a.ino === b.ino &&
    (a.birthtime ?? null) === (b.birthtime ?? null)
  );
}

/** The folder a listed entry was found in. */
interface ListedIn {
  /** Relative to the notes folder; "" for the notes folder itself. */
  path: string;
  inAttachments: boolean;
}

/** What a snapshot does with one listed entry. */
export type ListedVerdict =
  /** Left out without a word: hidden, a link, or a file that is neither a note nor an attachment. */
  | { kind: "skip" }
  /** Left out for its name, and told of. */
  | { kind: "ignored"; path: string }
  /** A folder below the deepest level copied, left out with all it holds, and told of. */
  | { kind: "tooDeep"; path: string }
  | { kind: "folder"; path: string; inAttachments: boolean }
  | { kind: "file"; path: string };

/** What a snapshot does with an entry listed in a folder `depth` levels below the notes folder. */
export function judgeListedEntry(folder: ListedIn, entry: StatEntry, depth: number): ListedVerdict {
  const { name } = entry;
  if (name.startsWith(".")) return { kind: "skip" };
  const path = folder.path === "" ? name : `${folder.path}/${name}`;
  if (!isCopySegment(name)) {
    // A refused name is told of only where a copied entry could have stood.
    return folder.inAttachments || hasNoteName(name) || entry.isDirectory
      ? { kind: "ignored", path }
      : { kind: "skip" };
  }
  if (entry.isSymlink) return { kind: "skip" };
  if (entry.isDirectory) {
    if (depth + 1 > maxFolderLevel) return { kind: "tooDeep", path };
    return { kind: "folder", path, inAttachments: folder.inAttachments || isAttachmentsFolderName(name) };
  }
  if (entry.isFile && (folder.inAttachments || hasNoteName(name))) return { kind: "file", path };
  return { kind: "skip" };
}

/** The time a file reports: the cloud version's for the very file the adapter wrote, else its own. */
export function reportedTime(written: Written | undefined, record: StatRecord, sha256: string): number {
  if (written && written.sha256 === sha256 && samePhysicalFile(written.record, record)) return written.mtime;
  return modificationTime(record);
}

/** A file above the cap, described without reading it. */
export function oversizedEntry(path: string, record: StatRecord): LocalEntry {
  return { path, kind: "file", mtime: modificationTime(record), size: record.size };
}

/** The entry of a listed file without reading it: above the cap, or hashed before as it is now. */
export function knownFileEntry(
  path: string,
  record: StatRecord,
  maxFileBytes: number,
  cached: Hashed | undefined,
  written: Written | undefined,
): LocalEntry | undefined {
  if (record.size > maxFileBytes) return oversizedEntry(path, record);
  if (!cached || !samePhysicalFile(cached.record, record)) return undefined;
  return {
    path,
    kind: "file",
    mtime: reportedTime(written, record, cached.sha256),
    size: record.size,
    sha256: cached.sha256,
  };
}

/** How many files a snapshot reads at once to hash them, and how many bytes those may hold. */
export const readsAtOnce = 8;
export const bytesAtOnce = 64 * 1024 * 1024;

/**
 * Whether a read of `size` bytes may start beside `pending` reads holding `holding` bytes. A
 * file larger than the byte budget is still read, alone.
 */
export function mayStartRead(pending: number, holding: number, size: number): boolean {
  return pending < readsAtOnce && (pending === 0 || holding + size <= bytesAtOnce);
}

/**
 * Whether what is at the path before a write refuses it at once: a folder or a link there, a file
 * where none was expected, or none (or another path, or a folder) where one was.
 */
export function refusedBeforeWrite(
  path: string,
  before: StatRecord | undefined,
  expected: LocalEntry | undefined,
): boolean {
  if (before && (!before.isFile || before.isSymlink)) return true;
  if (!expected) return before !== undefined;
  return !before || expected.path !== path || expected.kind !== "file";
}

/** Whether a fresh description of the file is still the version the engine expects. */
export function stillExpected(fresh: LocalEntry | undefined, expected: LocalEntry): boolean {
  if (!fresh || fresh.mtime !== expected.mtime) return false;
  if (expected.size !== undefined && fresh.size !== expected.size) return false;
  return expected.sha256 === undefined || fresh.sha256 === expected.sha256;
}

/** Whether the path holds what it held: nothing both times, or one unchanged file. */
export function unchangedSince(before: StatRecord | undefined, after: StatRecord | undefined): boolean {
  if (!before || !after) return !before === !after;
  return samePhysicalFile(before, after);
}
