// The disk side of the mirror: the notes folder as a list of entries, and single-file reads,
// writes and folder creations for the engine. It never deletes, renames or moves anything; it
// keeps every access out of links and hidden entries, hashes a file again only when its stat
// record changed, and refuses to write over a file that changed since the engine saw it or that
// the page holds with unsaved edits.
import * as shellFileSystem from "../../shell/fileSystem";
import { compareLocale, isAtOrInside } from "./mirrorPaths";
import {
  hasNoteName,
  isAttachmentsFolderName,
  isCopySegment,
  isMirrorableFile,
  acceptsMirrorEntry,
  maxFolderLevel,
  normalizeNotesRoot,
  splitCopyPath,
} from "./copyPaths";
import type { EntryKind, LocalEntry } from "./mirrorEntries";

/** The size cap of a mirrored file: 50 MiB. */
export const maxMirrorFileBytes = 52_428_800;

/** How many files a snapshot reads at once to hash them, and how many bytes those may hold. */
const readsAtOnce = 8;
const bytesAtOnce = 64 * 1024 * 1024;

/** How many folders one detailed listing call asks for. */
const foldersPerListing = 64;

/** What `lstat` gives, without following a link. Times in ms since 1970, null when unknown. */
export interface StatRecord {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: number | null;
  birthtime: number | null;
  dev: number;
  ino: number;
}

/** One entry of a detailed listing: its name and what `lstat` gives of it. */
export interface StatEntry extends StatRecord {
  name: string;
}

/** A folder's detailed listing, with the facts of the folder that was read; or its failure. */
export type StatListing = { entries: StatEntry[]; folder: StatRecord } | { error: string };

/** The file-system service as the disk side uses it; paths are absolute. */
export interface MirrorDiskIo {
  lstat(path: string): Promise<StatRecord>;
  /** Several whole folders in one call, every entry with its `lstat` facts; one answer per folder. */
  readDirsWithStats(paths: readonly string[]): Promise<StatListing[]>;
  readFile(path: string): Promise<Uint8Array>;
  /** Replaces the whole file in one step; with `createNew`, fails when the file exists. */
  writeFile(path: string, bytes: Uint8Array, options: { createNew?: boolean }): Promise<void>;
  /** Makes one folder level. */
  mkdir(path: string): Promise<void>;
}

/** Options of `createMirrorDiskAdapter`. */
export interface MirrorDiskOptions {
  /** The file-system service; the shell's by default. */
  io?: MirrorDiskIo;
  /** The size cap; a safe whole number of at least 0. */
  maxFileBytes?: number;
  /** Runs each single-path operation as one task (the page's file work queue). */
  exclusive?: <T>(task: () => Promise<T>) => Promise<T>;
  /** Asked before writing a file or making a folder (absolute path); false refuses. */
  canWrite?: (absolutePath: string) => boolean;
  /** Told of an entry a snapshot leaves out because of its name (relative path). */
  onIgnored?: (path: string) => void;
  /** Told of a folder a snapshot leaves out, with all it holds, for lying too deep (relative path). */
  onTooDeep?: (path: string) => void;
  /** Awaited after each file written, inside the same task. */
  onWrite?: (absolutePath: string, bytes: Uint8Array) => void | Promise<void>;
}

/** The disk side as the mirror engine uses it. Paths are relative to the notes folder. */
export interface MirrorDisk {
  /** Whether a cloud entry of that path and kind may exist in the notes folder. */
  accepts(path: string, kind: EntryKind): boolean;
  /** Forgets what is cached about the path and everything below it. */
  invalidate(path: string): void;
  /** Every mirrorable file (hashed unless above the cap) and every folder, sorted by path. */
  snapshot(): Promise<LocalEntry[]>;
  /** A fresh, hashed description of one path, or undefined. */
  entry(path: string): Promise<LocalEntry | undefined>;
  read(path: string): Promise<Uint8Array>;
  /** Writes while the file is still exactly `expected` (absent when undefined); false when refused. */
  write(path: string, bytes: Uint8Array, mtime: number, expected: LocalEntry | undefined): Promise<boolean>;
  /** Makes the folder and its missing parents; "" stands for the notes folder. */
  ensureFolder(path: string): Promise<void>;
  /** Whether a write to the path would be let through now. */
  writable(path: string): boolean;
}

/** A file above the size cap. */
export class FileTooLargeError extends Error {
  readonly status = 413;
  constructor() {
    super("El archivo es demasiado grande para Corvela. Sigue en esta computadora.");
    this.name = "FileTooLargeError";
  }
}

const sentences = {
  cap: "El límite de la copia no es válido.",
  rootGone: "La carpeta de notas ya no está disponible.",
  traverse: "La copia no puede atravesar un enlace o un archivo.",
  changed: "El archivo cambió mientras se leía. Se volverá a intentar.",
  missing: "No encuentro el archivo de la copia.",
  notMirrorable: "Ese archivo no pertenece a las notas ni sus adjuntos.",
  badTime: "La fecha de la copia no es válida.",
  unverified: "No pude comprobar la copia guardada.",
  fileInTheWay: "Ya hay un archivo donde iría la carpeta de la copia.",
  folderChanged: "La carpeta de notas cambió. Se volverá a intentar.",
} as const;

/** Whether a failure of the file-system service says that nothing is at the path. */
export function isNotFoundError(error: unknown): boolean {
  const text = error instanceof Error ? error.message : String(error);
  return /\bENOENT\b|\bos error [23]\b|no such file|not found|does not exist/i.test(text);
}

function modificationTime(record: StatRecord): number {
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

/** The SHA-256 digest of the bytes as 64 lowercase hexadecimal digits. */
export async function sha256Hex(bytes: Uint8Array): Promise<string> {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes as Uint8Array<ArrayBuffer>));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

class ChangedWhileReading extends Error {
  constructor() {
    super(sentences.changed);
  }
}

interface Hashed {
  record: StatRecord;
  sha256: string;
}

/** A folder a snapshot saw: its record from its parent's listing (or the root check). */
interface SeenFolder {
  path: string;
  record: StatRecord;
  inAttachments: boolean;
}

/** A listed file the snapshot has to read and hash. */
interface SeenFile {
  path: string;
  name: string;
  record: StatRecord;
  folder: SeenFolder;
}

interface Written extends Hashed {
  /** The time the engine gave with the write: the cloud version's. */
  mtime: number;
}

/** Makes the disk side over a notes folder; fails at once on a root or cap it cannot use. */
export function createMirrorDiskAdapter(root: string, options: MirrorDiskOptions = {}): MirrorDisk {
  const normalRoot = normalizeNotesRoot(root);
  const maxFileBytes = options.maxFileBytes ?? maxMirrorFileBytes;
  if (!Number.isSafeInteger(maxFileBytes) || maxFileBytes < 0) throw new Error(sentences.cap);
  const io: MirrorDiskIo = options.io ?? shellFileSystem;
  const exclusive = options.exclusive ?? (<T>(task: () => Promise<T>) => task());
  const canWrite = options.canWrite ?? (() => true);
  const digestCache = new Map<string, Hashed>();
  const writtenFiles = new Map<string, Written>();
  let generation = 0;

  const absolute = (path: string): string => (path === "" ? normalRoot : normalRoot === "/" ? "/" + path : normalRoot + "/" + path);

  async function rootCheck(): Promise<StatRecord> {
    let record: StatRecord;
    try {
      record = await io.lstat(normalRoot);
    } catch {
      throw new Error(sentences.rootGone);
    }
    if (!record.isDirectory || record.isSymlink) throw new Error(sentences.rootGone);
    return record;
  }

  /** Stats every prefix of the path; a link or a file on the way is refused. */
  async function walk(path: string, lastMayBeMissing: boolean, anyMayBeMissing = false): Promise<StatRecord | undefined> {
    const segments = splitCopyPath(path);
    await rootCheck();
    let record: StatRecord | undefined;
    for (let index = 0; index < segments.length; index++) {
      const last = index === segments.length - 1;
      try {
        record = await io.lstat(absolute(segments.slice(0, index + 1).join("/")));
      } catch (error) {
        if (isNotFoundError(error) && (anyMayBeMissing || (last && lastMayBeMissing))) return undefined;
        throw error;
      }
      if (!last && (record.isSymlink || !record.isDirectory)) throw new Error(sentences.traverse);
    }
    return record;
  }

  function reportedTime(path: string, record: StatRecord, sha256: string): number {
    const written = writtenFiles.get(path);
    if (written && written.sha256 === sha256 && samePhysicalFile(written.record, record)) return written.mtime;
    return modificationTime(record);
  }

  /** A fresh description of one file, read and hashed; `expected` is the record it must still have. */
  async function describeFile(path: string, expected: StatRecord | undefined): Promise<LocalEntry> {
    const noted = generation;
    const record = await walk(path, false);
    if (!record) throw new Error(sentences.missing);
    if (expected && !samePhysicalFile(expected, record)) throw new ChangedWhileReading();
    if (!record.isFile || record.isSymlink) throw new Error(sentences.missing);
    if (record.size > maxFileBytes) return { path, kind: "file", mtime: modificationTime(record), size: record.size };
    const bytes = await io.readFile(absolute(path));
    const sha256 = await sha256Hex(bytes);
    const after = await walk(path, true);
    if (!after || !samePhysicalFile(record, after) || bytes.length !== record.size) throw new ChangedWhileReading();
    if (generation === noted) digestCache.set(path, { record: after, sha256 });
    return { path, kind: "file", mtime: reportedTime(path, after, sha256), size: bytes.length, sha256 };
  }

  /**
   * Lists folders whole, a batch per call. Each answer must come from the very folder its parent's
   * listing (or the root check) described, by dev and ino: a folder swapped for a link, or for
   * another folder, since it was seen fails the snapshot, so no listing reads through a link.
   */
  async function listFolders(folders: readonly SeenFolder[]): Promise<StatEntry[][]> {
    const listings: StatEntry[][] = [];
    for (let start = 0; start < folders.length; start += foldersPerListing) {
      const batch = folders.slice(start, start + foldersPerListing);
      const answers = await io.readDirsWithStats(batch.map((folder) => absolute(folder.path)));
      batch.forEach((folder, index) => {
        const answer = answers[index];
        if (answer === undefined) throw new Error(`no listing of ${folder.path}`);
        if ("error" in answer) throw new Error(answer.error);
        const read = answer.folder;
        if (!read.isDirectory || read.isSymlink || read.dev !== folder.record.dev || read.ino !== folder.record.ino) {
          throw new Error(sentences.traverse);
        }
        listings.push(answer.entries);
      });
    }
    return listings;
  }

  /**
   * Reads and hashes the files a snapshot has no digest for. Their folders' listings are taken
   * again afterwards: a file that is no longer the same physical file, or whose bytes do not
   * match its size, changed while it was read and fails the snapshot.
   */
  async function hashFiles(files: readonly SeenFile[]): Promise<LocalEntry[]> {
    const read: { file: SeenFile; bytes: number; sha256: string; noted: number }[] = [];
    // A few reads at once, as the file service answers each on a worker of its own; so many
    // bytes at most are held at a time, but a larger file is always read, alone.
    let next = 0;
    let holding = 0;
    const pending = new Set<Promise<void>>();
    while (next < files.length || pending.size > 0) {
      const file = files[next];
      if (file && pending.size < readsAtOnce && (pending.size === 0 || holding + file.record.size <= bytesAtOnce)) {
        next++;
        holding += file.record.size;
        const noted = generation;
        const reading = (async () => {
          const bytes = await io.readFile(absolute(file.path));
          read.push({ file, bytes: bytes.length, sha256: await sha256Hex(bytes), noted });
        })().finally(() => {
          holding -= file.record.size;
          pending.delete(reading);
        });
        pending.add(reading);
        continue;
      }
      try {
        await Promise.race(pending);
      } catch (error) {
        // The snapshot fails; the reads still under way end first.
        await Promise.allSettled(pending);
        throw error;
      }
    }
    const folders = [...new Map(files.map((file) => [file.folder.path, file.folder])).values()];
    const again = new Map<string, Map<string, StatEntry>>();
    (await listFolders(folders)).forEach((entries, index) => {
      again.set(folders[index]!.path, new Map(entries.map((entry) => [entry.name, entry])));
    });
    return read.map(({ file, bytes, sha256, noted }) => {
      const after = again.get(file.folder.path)?.get(file.name);
      if (!after || !samePhysicalFile(file.record, after) || bytes !== file.record.size) throw new ChangedWhileReading();
      if (generation === noted) digestCache.set(file.path, { record: after, sha256 });
      return { path: file.path, kind: "file", mtime: reportedTime(file.path, after, sha256), size: bytes, sha256 };
    });
  }

  async function snapshot(): Promise<LocalEntry[]> {
    const listed: LocalEntry[] = [];
    const files = new Set<string>();
    // Breadth first: the folders of one level are listed together, level 0 being the notes folder.
    let level: SeenFolder[] = [{ path: "", record: await rootCheck(), inAttachments: false }];
    for (let depth = 0; level.length > 0; depth++) {
      const next: SeenFolder[] = [];
      const unhashed: SeenFile[] = [];
      const listings = await listFolders(level);
      level.forEach((folder, index) => {
        for (const record of listings[index]!) {
          const { name } = record;
          if (name.startsWith(".")) continue;
          const path = folder.path === "" ? name : `${folder.path}/${name}`;
          if (!isCopySegment(name)) {
            if (folder.inAttachments || hasNoteName(name) || record.isDirectory) options.onIgnored?.(path);
            continue;
          }
          if (record.isSymlink) continue;
          if (record.isDirectory) {
            if (depth + 1 > maxFolderLevel) {
              options.onTooDeep?.(path);
              continue;
            }
            listed.push({ path, kind: "folder", mtime: modificationTime(record) });
            next.push({ path, record, inAttachments: folder.inAttachments || isAttachmentsFolderName(name) });
          } else if (record.isFile && (folder.inAttachments || hasNoteName(name))) {
            files.add(path);
            const known = knownFile(path, record);
            if (known) listed.push(known);
            else unhashed.push({ path, name, record, folder });
          }
        }
      });
      if (unhashed.length > 0) listed.push(...(await hashFiles(unhashed)));
      level = next;
    }
    for (const path of [...digestCache.keys()]) if (!files.has(path)) digestCache.delete(path);
    return listed.sort((a, b) => compareLocale(a.path, b.path));
  }

  /** The entry of a listed file without reading it: above the cap, or hashed before as it is now. */
  function knownFile(path: string, record: StatRecord): LocalEntry | undefined {
    if (record.size > maxFileBytes) return { path, kind: "file", mtime: modificationTime(record), size: record.size };
    const cached = digestCache.get(path);
    if (!cached || !samePhysicalFile(cached.record, record)) return undefined;
    return { path, kind: "file", mtime: reportedTime(path, record, cached.sha256), size: record.size, sha256: cached.sha256 };
  }

  function invalidate(path: string): void {
    generation++;
    for (const cache of [digestCache, writtenFiles]) {
      for (const key of [...cache.keys()]) if (path === "" || isAtOrInside(key, path)) cache.delete(key);
    }
  }

  async function entry(path: string): Promise<LocalEntry | undefined> {
    const record = await walk(path, true, true);
    if (!record || record.isSymlink) return undefined;
    if (record.isDirectory) return { path, kind: "folder", mtime: modificationTime(record) };
    if (record.isFile && isMirrorableFile(path.split("/"))) return describeFile(path, record);
    return undefined;
  }

  async function read(path: string): Promise<Uint8Array> {
    if (!isMirrorableFile(splitCopyPath(path))) throw new Error(sentences.notMirrorable);
    const record = await walk(path, false);
    if (!record || !record.isFile || record.isSymlink) throw new Error(sentences.missing);
    if (record.size > maxFileBytes) throw new FileTooLargeError();
    const bytes = await io.readFile(absolute(path));
    const after = await walk(path, true);
    if (!after || !samePhysicalFile(record, after) || bytes.length !== record.size) throw new Error(sentences.changed);
    return bytes;
  }

  /** A fresh description for a write's checks; a file caught changing counts as not expected. */
  async function freshForWrite(path: string, record: StatRecord): Promise<LocalEntry | undefined> {
    try {
      return await describeFile(path, record);
    } catch (error) {
      if (error instanceof ChangedWhileReading) return undefined;
      throw error;
    }
  }

  async function write(path: string, bytes: Uint8Array, mtime: number, expected: LocalEntry | undefined): Promise<boolean> {
    if (!isMirrorableFile(splitCopyPath(path))) throw new Error(sentences.notMirrorable);
    if (!Number.isFinite(mtime)) throw new Error(sentences.badTime);
    if (bytes.length > maxFileBytes) throw new FileTooLargeError();
    const target = absolute(path);
    if (!canWrite(target)) return false;
    const before = await walk(path, true);
    if (before && (!before.isFile || before.isSymlink)) return false;
    if (!expected && before) return false;
    if (expected) {
      if (!before || expected.path !== path || expected.kind !== "file") return false;
      const fresh = await freshForWrite(path, before);
      if (!fresh || fresh.mtime !== expected.mtime) return false;
      if (expected.size !== undefined && fresh.size !== expected.size) return false;
      if (expected.sha256 !== undefined && fresh.sha256 !== expected.sha256) return false;
    }
    if (!canWrite(target)) return false;
    const after = await walk(path, true);
    if (!after !== !before) return false;
    if (before && after && !samePhysicalFile(before, after)) return false;
    if (expected?.sha256 !== undefined && after) {
      const again = await freshForWrite(path, after);
      if (!again || again.sha256 !== expected.sha256) return false;
    }
    if (!canWrite(target)) return false;
    invalidate(path);
    await io.writeFile(target, bytes, before ? {} : { createNew: true });
    invalidate(path);
    const written = await walk(path, true);
    if (!written) throw new Error(sentences.unverified);
    writtenFiles.set(path, { record: written, sha256: await sha256Hex(bytes), mtime });
    await options.onWrite?.(target, bytes);
    return true;
  }

  async function ensureFolder(path: string): Promise<void> {
    const segments = splitCopyPath(path, true);
    await rootCheck();
    for (let index = 1; index <= segments.length; index++) {
      const prefix = segments.slice(0, index).join("/");
      let record = await walk(prefix, true);
      if (!record) {
        if (!canWrite(absolute(prefix))) throw new Error(sentences.folderChanged);
        record = await walk(prefix, true);
        if (!record) {
          if (!canWrite(absolute(prefix))) throw new Error(sentences.folderChanged);
          await io.mkdir(absolute(prefix));
          record = await walk(prefix, false);
        }
      }
      if (!record || !record.isDirectory || record.isSymlink) throw new Error(sentences.fileInTheWay);
    }
  }

  return {
    accepts: acceptsMirrorEntry,
    invalidate,
    snapshot,
    entry: (path) => exclusive(() => entry(path)),
    read: (path) => exclusive(() => read(path)),
    write: (path, bytes, mtime, expected) => exclusive(() => write(path, bytes, mtime, expected)),
    ensureFolder: (path) => exclusive(() => ensureFolder(path)),
    writable: (path) => canWrite(absolute(path)),
  };
}
