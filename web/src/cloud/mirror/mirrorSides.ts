// The two sides the engine works on, as far as it uses them: the notes folder (the disk
// adapter) and the cloud file store (the cloud files client).
import type { EntryKind, LocalEntry, RemoteEntry } from "./mirrorEntries";

/** The notes folder as the engine reaches it. */
export interface MirrorDiskSide {
  /** Every mirrorable file (hashed unless above the cap) and folder, each path once. */
  snapshot(): Promise<LocalEntry[]>;
  read(path: string): Promise<Uint8Array>;
  /** Writes only while the file is still `expected` (absent when undefined); false when refused. */
  write(path: string, bytes: Uint8Array, mtime: number, expected: LocalEntry | undefined): Promise<boolean>;
  ensureFolder(path: string): Promise<void>;
  /** A fresh, hashed description of one path; without it the engine takes a snapshot. */
  entry?(path: string): Promise<LocalEntry | undefined>;
  /** Whether a cloud entry of that path and kind may exist in the notes folder. */
  accepts?(path: string, kind: EntryKind): boolean;
  /** Forgets what is cached about the path and below. */
  invalidate?(path: string): void;
  /** Whether a write to the path would be let through now (no unsaved edits hold it). */
  writable?(path: string): boolean;
}

/** A cloud answer to a write. */
export interface RemoteWriteAnswer extends RemoteEntry {
  /** The cloud's version was no longer the base the replacement named. */
  conflict?: boolean;
}

/** A cloud answer to a move. */
export interface RemoteMoveAnswer extends RemoteEntry {
  /** Every entry a copying move created, the destination among them. */
  relocated?: RemoteEntry[];
}

/** The cloud file store as the engine reaches it; each call takes the binding's abort signal. */
export interface MirrorRemote {
  list(signal: AbortSignal): Promise<RemoteEntry[]>;
  mkdir(path: string, signal: AbortSignal): Promise<RemoteEntry>;
  /** Deletes a file, or a folder that holds nothing the cloud would lose with it. */
  remove(entry: RemoteEntry, signal: AbortSignal): Promise<void>;
  move(entry: RemoteEntry, to: string, signal: AbortSignal): Promise<RemoteMoveAnswer>;
  download(entry: RemoteEntry, signal: AbortSignal): Promise<Uint8Array>;
  upload(path: string, bytes: Uint8Array, mtime: number, signal: AbortSignal): Promise<RemoteWriteAnswer>;
  /** Replaces the file with the entry's id; the entry's version is the base of the local change. */
  replace(entry: RemoteEntry, bytes: Uint8Array, mtime: number, signal: AbortSignal): Promise<RemoteWriteAnswer>;
  /** Moves are made as copies and deletions, so moved entries get new ids. */
  readonly copiesMoves: boolean;
  /** Whether the last listing found the folder the notes are kept in (a first upload makes it). */
  hasRoot?(): boolean;
}
