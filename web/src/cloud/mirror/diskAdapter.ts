// The disk side of the mirror: the notes folder as a list of entries, and single-file reads,
// writes and folder creations for the engine. It never deletes, renames or moves anything; it
// keeps every access out of links and hidden entries, hashes a file again only when its stat
// record changed, and refuses to write over a file that changed since the engine saw it or that
// the page holds with unsaved edits. What it decides over records is in diskRules.ts.
import * as shellFileSystem from "../../shell/fileSystem";
import { acceptsMirrorEntry, isMirrorableFile, normalizeNotesRoot, splitCopyPath } from "./copyPaths";
import {
  isNotFoundError,
  judgeListedEntry,
  knownFileEntry,
  mayStartRead,
  modificationTime,
  oversizedEntry,
  refusedBeforeWrite,
  reportedTime,
  samePhysicalFile,
  stillExpected,
  unchangedSince,
  type Hashed,
  type StatEntry,
  type StatListing,
  type StatRecord,
  type Written,
} from "./diskRules";
import type { EntryKind, LocalEntry } from "./mirrorEntries";
import { compareLocale, isAtOrInside } from "./mirrorPaths";
import { diskSentences as sentences } from "./mirrorNotices";

/** The size cap of a mirrored file: 50 MiB. */
export const maxMirrorFileBytes = 52_428_800;

/** How many folders one detailed listing call asks for. */
const foldersPerListing = 64;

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
    super(sentences.tooLarge);
    this.name = "FileTooLargeError";
  }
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

/** Makes the disk side over a notes folder; fails at once on a root or cap it cannot use. */
export function createMirrorDiskAdapter(root: string, options: MirrorDiskOptions = {}): MirrorDisk {
  const folder = new NotesFolderDisk(root, options);
  const exclusive = options.exclusive ?? (<T>(task: () => Promise<T>) => task());
  // A plain object of its own functions, which callers may take apart or wrap.
  return {
    accepts: acceptsMirrorEntry,
    invalidate: (path) => folder.invalidate(path),
    snapshot: () => folder.snapshot(),
    entry: (path) => exclusive(() => folder.entry(path)),
    read: (path) => exclusive(() => folder.read(path)),
    write: (path, bytes, mtime, expected) => exclusive(() => folder.write(path, bytes, mtime, expected)),
    ensureFolder: (path) => exclusive(() => folder.ensureFolder(path)),
    writable: (path) => folder.writable(path),
  };
}

/** The notes folder as the disk side reads and writes it, with what it remembers of its files. */
class NotesFolderDisk {
  private readonly root: string;
  private readonly maxFileBytes: number;
  private readonly io: MirrorDiskIo;
  private readonly canWrite: (absolutePath: string) => boolean;
  /** Digests of files as last read, by path; a file whose record changed is read again. */
  private readonly digestCache = new Map<string, Hashed>();
  /** The files this adapter wrote, by path, to report them with the cloud version's time. */
  private readonly writtenFiles = new Map<string, Written>();
  /** Counts invalidations: a digest read across one is not cached. */
  private generation = 0;

  constructor(
    root: string,
    private readonly options: MirrorDiskOptions,
  ) {
    this.root = normalizeNotesRoot(root);
    this.maxFileBytes = options.maxFileBytes ?? maxMirrorFileBytes;
    if (!Number.isSafeInteger(this.maxFileBytes) || this.maxFileBytes < 0) throw new Error(sentences.cap);
    this.io = options.io ?? shellFileSystem;
    this.canWrite = options.canWrite ?? (() => true);
  }

  writable(path: string): boolean {
    return this.canWrite(this.absolute(path));
  }

  invalidate(path: string): void {
    this.generation++;
    for (const cache of [this.digestCache, this.writtenFiles]) {
      for (const key of [...cache.keys()]) if (path === "" || isAtOrInside(key, path)) cache.delete(key);
    }
  }

  async snapshot(): Promise<LocalEntry[]> {
    const listed: LocalEntry[] = [];
    const files = new Set<string>();
    // Breadth first: the folders of one level are listed together, level 0 being the notes folder.
    let level: SeenFolder[] = [{ path: "", record: await this.rootCheck(), inAttachments: false }];
    for (let depth = 0; level.length > 0; depth++) {
      const next: SeenFolder[] = [];
      const unhashed: SeenFile[] = [];
      const listings = await this.listFolders(level);
      level.forEach((folder, index) => {
        for (const record of listings[index]!) {
          const verdict = judgeListedEntry(folder, record, depth);
          switch (verdict.kind) {
            case "skip":
              break;
            case "ignored":
              this.options.onIgnored?.(verdict.path);
              break;
            case "tooDeep":
              this.options.onTooDeep?.(verdict.path);
              break;
            case "folder":
              listed.push({ path: verdict.path, kind: "folder", mtime: modificationTime(record) });
              next.push({ path: verdict.path, record, inAttachments: verdict.inAttachments });
              break;
            case "file": {
              const { path } = verdict;
              files.add(path);
              const known = knownFileEntry(
                path,
                record,
                this.maxFileBytes,
                this.digestCache.get(path),
                this.writtenFiles.get(path),
              );
              if (known) listed.push(known);
              else unhashed.push({ path, name: record.name, record, folder });
            }
          }
        }
      });
      if (unhashed.length > 0) listed.push(...(await this.hashFiles(unhashed)));
      level = next;
    }
    for (const path of [...this.digestCache.keys()]) if (!files.has(path)) this.digestCache.delete(path);
    return listed.sort((a, b) => compareLocale(a.path, b.path));
  }

  async entry(path: string): Promise<LocalEntry | undefined> {
    const record = await this.walk(path, true, true);
    if (!record || record.isSymlink) return undefined;
    if (record.isDirectory) return { path, kind: "folder", mtime: modificationTime(record) };
    if (record.isFile && isMirrorableFile(path.split("/"))) return this.describeFile(path, record);
    return undefined;
  }

  async read(path: string): Promise<Uint8Array> {
    if (!isMirrorableFile(splitCopyPath(path))) throw new Error(sentences.notMirrorable);
    const record = await this.walk(path, false);
    if (!record || !record.isFile || record.isSymlink) throw new Error(sentences.missing);
    if (record.size > this.maxFileBytes) throw new FileTooLargeError();
    const bytes = await this.io.readFile(this.absolute(path));
    const after = await this.walk(path, true);
    if (!after || !samePhysicalFile(record, after) || bytes.length !== record.size) throw new Error(sentences.changed);
    return bytes;
  }

  /**
   * Writes while the file is still exactly `expected`: the path is checked, the file described
   * afresh, and the path checked again just before the write; `canWrite` is asked before each
   * step, as unsaved edits may begin at any await.
   */
  async write(path: string, bytes: Uint8Array, mtime: number, expected: LocalEntry | undefined): Promise<boolean> {
    if (!isMirrorableFile(splitCopyPath(path))) throw new Error(sentences.notMirrorable);
    if (!Number.isFinite(mtime)) throw new Error(sentences.badTime);
    if (bytes.length > this.maxFileBytes) throw new FileTooLargeError();
    const target = this.absolute(path);
    if (!this.canWrite(target)) return false;
    const before = await this.walk(path, true);
    if (refusedBeforeWrite(path, before, expected)) return false;
    if (expected && !stillExpected(await this.freshForWrite(path, before!), expected)) return false;
    if (!this.canWrite(target)) return false;
    const after = await this.walk(path, true);
    if (!unchangedSince(before, after)) return false;
    if (expected?.sha256 !== undefined && after) {
      const again = await this.freshForWrite(path, after);
      if (!again || again.sha256 !== expected.sha256) return false;
    }
    if (!this.canWrite(target)) return false;
    this.invalidate(path);
    await this.io.writeFile(target, bytes, before ? {} : { createNew: true });
    this.invalidate(path);
    const written = await this.walk(path, true);
    if (!written) throw new Error(sentences.unverified);
    this.writtenFiles.set(path, { record: written, sha256: await sha256Hex(bytes), mtime });
    await this.options.onWrite?.(target, bytes);
    return true;
  }

  async ensureFolder(path: string): Promise<void> {
    const segments = splitCopyPath(path, true);
    await this.rootCheck();
    for (let index = 1; index <= segments.length; index++) {
      const prefix = segments.slice(0, index).join("/");
      let record = await this.walk(prefix, true);
      if (!record) {
        if (!this.writable(prefix)) throw new Error(sentences.folderChanged);
        record = await this.walk(prefix, true);
        if (!record) {
          if (!this.writable(prefix)) throw new Error(sentences.folderChanged);
          await this.io.mkdir(this.absolute(prefix));
          record = await this.walk(prefix, false);
        }
      }
      if (!record || !record.isDirectory || record.isSymlink) throw new Error(sentences.fileInTheWay);
    }
  }

  private absolute(path: string): string {
    const root = this.root;
    return path === "" ? root : root === "/" ? "/" + path : root + "/" + path;
  }

  private async rootCheck(): Promise<StatRecord> {
    let record: StatRecord;
    try {
      record = await this.io.lstat(this.root);
    } catch {
      throw new Error(sentences.rootGone);
    }
    if (!record.isDirectory || record.isSymlink) throw new Error(sentences.rootGone);
    return record;
  }

  /** Stats every prefix of the path; a link or a file on the way is refused. */
  private async walk(
    path: string,
    lastMayBeMissing: boolean,
    anyMayBeMissing = false,
  ): Promise<StatRecord | undefined> {
    const segments = splitCopyPath(path);
    await this.rootCheck();
    let record: StatRecord | undefined;
    for (let index = 0; index < segments.length; index++) {
      const last = index === segments.length - 1;
      try {
        record = await this.io.lstat(this.absolute(segments.slice(0, index + 1).join("/")));
      } catch (error) {
        if (isNotFoundError(error) && (anyMayBeMissing || (last && lastMayBeMissing))) return undefined;
        throw error;
      }
      if (!last && (record.isSymlink || !record.isDirectory)) throw new Error(sentences.traverse);
    }
    return record;
  }

  /** A fresh description of one file, read and hashed; `expected` is the record it must still have. */
  private async describeFile(path: string, expected: StatRecord | undefined): Promise<LocalEntry> {
    const noted = this.generation;
    const record = await this.walk(path, false);
    if (!record) throw new Error(sentences.missing);
    if (expected && !samePhysicalFile(expected, record)) throw new ChangedWhileReading();
    if (!record.isFile || record.isSymlink) throw new Error(sentences.missing);
    if (record.size > this.maxFileBytes) return oversizedEntry(path, record);
    const bytes = await this.io.readFile(this.absolute(path));
    const sha256 = await sha256Hex(bytes);
    const after = await this.walk(path, true);
    if (!after || !samePhysicalFile(record, after) || bytes.length !== record.size) throw new ChangedWhileReading();
    if (this.generation === noted) this.digestCache.set(path, { record: after, sha256 });
    return {
      path,
      kind: "file",
      mtime: reportedTime(this.writtenFiles.get(path), after, sha256),
      size: bytes.length,
      sha256,
    };
  }

  /** A fresh description for a write's checks; a file caught changing counts as not expected. */
  private async freshForWrite(path: string, record: StatRecord): Promise<LocalEntry | undefined> {
    try {
      return await this.describeFile(path, record);
    } catch (error) {
      if (error instanceof ChangedWhileReading) return undefined;
      throw error;
    }
  }

  /**
   * Lists folders whole, a batch per call. Each answer must come from the very folder its parent's
   * listing (or the root check) described, by dev and ino: a folder swapped for a link, or for
   * another folder, since it was seen fails the snapshot, so no listing reads through a link.
   */
  private async listFolders(folders: readonly SeenFolder[]): Promise<StatEntry[][]> {
    const listings: StatEntry[][] = [];
    for (let start = 0; start < folders.length; start += foldersPerListing) {
      const batch = folders.slice(start, start + foldersPerListing);
      const answers = await this.io.readDirsWithStats(batch.map((folder) => this.absolute(folder.path)));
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
  private async hashFiles(files: readonly SeenFile[]): Promise<LocalEntry[]> {
    const read: { file: SeenFile; bytes: number; sha256: string; noted: number }[] = [];
    // A few reads at once, as the file service answers each on a worker of its own.
    let next = 0;
    let holding = 0;
    const pending = new Set<Promise<void>>();
    while (next < files.length || pending.size > 0) {
      const file = files[next];
      if (file && mayStartRead(pending.size, holding, file.record.size)) {
        next++;
        holding += file.record.size;
        const noted = this.generation;
        const reading = (async () => {
          const bytes = await this.io.readFile(this.absolute(file.path));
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
    (await this.listFolders(folders)).forEach((entries, index) => {
      again.set(folders[index]!.path, new Map(entries.map((entry) => [entry.name, entry])));
    });
    return read.map(({ file, bytes, sha256, noted }) => {
      const after = again.get(file.folder.path)?.get(file.name);
      if (!after || !samePhysicalFile(file.record, after) || bytes !== file.record.size)
        throw new ChangedWhileReading();
      if (this.generation === noted) this.digestCache.set(file.path, { record: after, sha256 });
      return {
        path: file.path,
        kind: "file",
        mtime: reportedTime(this.writtenFiles.get(file.path), after, sha256),
        size: bytes,
        sha256,
      };
    });
  }
}
