// Page client of the shell's file-system service. Every path is absolute; a path outside the
// window's scopes is refused with a text beginning "forbidden path: ", and an operating-system
// failure ends in "(os error N)".
import { base64ToBytes, bytesToBase64 } from "./base64";
import type { DirEntry, DirListing, DirPart, EntryInfo, StatListing } from "./commandTable";
import { callCommand } from "./commands";

export type { DirEntry, DirListing, DirPart, EntryInfo, StatDirEntry, StatListing } from "./commandTable";

/** Options of the writes. */
export interface WriteOptions {
  /** Fail when the file already exists instead of replacing it. */
  createNew?: boolean;
}

/**
 * Lists a folder, whole or one part of it. The parts of an unchanged folder, taken one after
 * another, are the whole listing in its order; only the last is shorter than the limit.
 */
export function readDir(path: string, part?: DirPart): Promise<DirEntry[]> {
  return callCommand("plugin:fs|read_dir", part === undefined ? { path } : { path, ...part });
}

/**
 * Lists several folders in one call, the same part of each: one answer per folder, in order, so
 * that a folder that cannot be listed leaves the others.
 */
export function readDirs(paths: readonly string[], part?: DirPart): Promise<DirListing[]> {
  return callCommand("plugin:fs|read_dir", { paths, ...part });
}

/**
 * Lists several whole folders in one call, every entry with what `lstat` gives of it (a link's
 * own facts, never its target's): one answer per folder, in order.
 */
export function readDirsWithStats(paths: readonly string[]): Promise<StatListing[]> {
  return callCommand("plugin:fs|read_dir", { paths, details: true });
}

/** Reads a file as UTF-8 text (invalid sequences become U+FFFD, a leading BOM is dropped). */
export function readTextFile(path: string): Promise<string> {
  return callCommand("plugin:fs|read_text_file", { path });
}

/** Reads a file's bytes. */
export async function readFile(path: string): Promise<Uint8Array> {
  return base64ToBytes(await callCommand("plugin:fs|read_file", { path }));
}

/** Writes a text, encoded as UTF-8, over the whole file. */
export function writeTextFile(path: string, data: string, options: WriteOptions = {}): Promise<void> {
  return callCommand("plugin:fs|write_text_file", { path, data, ...createNewArg(options) });
}

/** Writes bytes over the whole file. */
export function writeFile(path: string, data: Uint8Array, options: WriteOptions = {}): Promise<void> {
  return callCommand("plugin:fs|write_file", { path, data: bytesToBase64(data), ...createNewArg(options) });
}

function createNewArg(options: WriteOptions): { createNew?: boolean } {
  return options.createNew === undefined ? {} : { createNew: options.createNew };
}

/** Makes a folder; with `recursive`, also every missing parent. */
export function mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  return callCommand("plugin:fs|mkdir", { path, recursive: options.recursive ?? false });
}

/** Removes a file or folder; a non-empty folder only with `recursive`. */
export function remove(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  return callCommand("plugin:fs|remove", { path, recursive: options.recursive ?? false });
}

/** Renames an entry; never replaces an existing `newPath`. */
export function rename(oldPath: string, newPath: string): Promise<void> {
  return callCommand("plugin:fs|rename", { oldPath, newPath });
}

/** Whether anything exists at the path. */
export function exists(path: string): Promise<boolean> {
  return callCommand("plugin:fs|exists", { path });
}

/** An entry's kind and details, without following a link. */
export function lstat(path: string): Promise<EntryInfo> {
  return callCommand("plugin:fs|lstat", { path });
}

/** The lines of a text file, fetched one bridge call per line so a large file never crosses whole. */
export async function* readTextFileLines(path: string): AsyncGenerator<string, void, undefined> {
  const rid = await callCommand("plugin:fs|read_text_file_lines", { path });
  let finished = false;
  try {
    for (;;) {
      const { line } = await callCommand("plugin:fs|read_text_file_lines_next", { rid });
      if (line === null) {
        finished = true;
        return;
      }
      yield line;
    }
  } finally {
    // A reader left before its end (or after a failed read) is released in the shell.
    if (!finished) await callCommand("plugin:resources|close", { rid }).catch(() => undefined);
  }
}
