// The file system the documents layer works on, as it is handed to the note files: the shell's
// file service in the page, an in-memory one in tests. Failures are plain texts, as the shell
// gives them ("forbidden path: …", "… (os error N)").
import type {
  DirEntry,
  DirListing,
  DirPart,
  EntryInfo,
  StatDirEntry,
  StatListing,
  WriteOptions,
} from "../shell/fileSystem";

export type { DirEntry, DirListing, DirPart, EntryInfo, StatDirEntry, StatListing, WriteOptions };

/** What the documents layer uses of the shell's file-system service. */
export interface ShellFileSystem {
  /** The whole listing, or the part asked for (see the shell's `readDir`). */
  readDir(path: string, part?: DirPart): Promise<DirEntry[]>;
  /** The same part of several folders in one call, each answered in its place (see the shell's `readDirs`). */
  readDirs(paths: readonly string[], part?: DirPart): Promise<DirListing[]>;
  /** Several whole folders in one call, each entry with its `lstat` facts (see the shell's `readDirsWithStats`). */
  readDirsWithStats(paths: readonly string[]): Promise<StatListing[]>;
  readTextFile(path: string): Promise<string>;
  readFile(path: string): Promise<Uint8Array>;
  /** Replaces the whole file in one step (the shell writes a temporary file and renames it). */
  writeTextFile(path: string, data: string, options?: WriteOptions): Promise<void>;
  writeFile(path: string, data: Uint8Array, options?: WriteOptions): Promise<void>;
  mkdir(path: string, options?: { recursive?: boolean }): Promise<void>;
  remove(path: string, options?: { recursive?: boolean }): Promise<void>;
  /** Never replaces an existing `newPath`. */
  rename(oldPath: string, newPath: string): Promise<void>;
  exists(path: string): Promise<boolean>;
  lstat(path: string): Promise<EntryInfo>;
}
