// What the mirror knows of one file or folder on each side, and the reduced forms it stores.

/** A file or a folder. */
export type EntryKind = "file" | "folder";

/** A file or folder of the notes folder, as the disk side describes it. */
export interface LocalEntry {
  path: string;
  kind: EntryKind;
  /** Milliseconds since 1970; for a file the mirror wrote, the cloud time of that version. */
  mtime: number;
  /** Bytes of a file; absent for a folder. */
  size?: number;
  /** SHA-256 of a file's bytes, 64 lowercase hexadecimal digits; absent above the size cap. */
  sha256?: string;
}

/** A file or folder of the cloud file store, as the remote side describes it. */
export interface RemoteEntry {
  /** Stays the same while the file is replaced in place. */
  id: string;
  path: string;
  kind: EntryKind;
  mtime: number;
  /** A file's content digest (lowercase hexadecimal SHA-256); "" for a folder. */
  version: string;
}

/** Whether the value is a text of exactly 64 hexadecimal digits, in either letter case. */
export function isSha256Hex(value: unknown): value is string {
  return typeof value === "string" && /^[0-9a-fA-F]{64}$/.test(value);
}

/** A local entry reduced to the fields the state keeps. */
export function storedLocal(entry: LocalEntry, path: string = entry.path): LocalEntry {
  const stored: LocalEntry = { path, kind: entry.kind, mtime: entry.mtime };
  if (entry.size !== undefined) stored.size = entry.size;
  if (entry.sha256) stored.sha256 = entry.sha256;
  return stored;
}

/** A cloud entry reduced to the fields the state keeps (answers' extra fields are dropped). */
export function storedRemote(entry: RemoteEntry, path: string = entry.path): RemoteEntry {
  return { id: entry.id, path, kind: entry.kind, mtime: entry.mtime, version: entry.version };
}

/**
 * Whether two local entries are the same version: equal digests when both have one, otherwise
 * equal times and sizes.
 */
export function sameLocalVersion(a: LocalEntry, b: LocalEntry): boolean {
  if (a.kind !== b.kind) return false;
  if (a.sha256 !== undefined && b.sha256 !== undefined) return a.sha256 === b.sha256;
  return a.mtime === b.mtime && a.size === b.size;
}
