// For tests: a POSIX file system in memory that answers like the shell's file service (plain
// text failures ending in "(os error N)", "forbidden path: …" outside its scopes, whole-file
// writes that either happen or leave the old file as it was). Failures and slow calls can be
// scripted per operation and path.
import type {
  DirEntry,
  DirListing,
  DirPart,
  EntryInfo,
  ShellFileSystem,
  StatListing,
  WriteOptions,
} from "../fileSystemPort";

/** What `lstat` tells of an entry besides its kind: each write makes a new file (as the shell's
 * write through a temporary name does), with its own inode and time. */
interface Stamp {
  mtime: number;
  birthtime: number;
  ino: number;
}

type Entry = ({ kind: "file"; bytes: Uint8Array } | { kind: "dir" } | { kind: "symlink"; target: string }) & {
  stamp: Stamp;
};

/** The operations of the file service. */
type FileOperation = keyof ShellFileSystem;

/** One call the fake received. */
interface FileCall {
  op: FileOperation;
  path: string;
  to?: string;
  text?: string;
  createNew?: boolean;
}

const errors = {
  ENOENT: "No such file or directory (os error 2)",
  EEXIST: "File exists (os error 17)",
  ENOTDIR: "Not a directory (os error 20)",
  EISDIR: "Is a directory (os error 21)",
  ENOTEMPTY: "Directory not empty (os error 39)",
} as const;

function parentOf(path: string): string {
  const index = path.lastIndexOf("/");
  return index <= 0 ? "/" : path.slice(0, index);
}

function nameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

function isBelow(path: string, folder: string): boolean {
  return folder === "/" ? path !== "/" : path.startsWith(folder + "/");
}

interface Failure {
  op: FileOperation;
  path: string | undefined;
  error: string;
  times: number;
}

interface Hold {
  op: FileOperation;
  path: string | undefined;
  gate: Promise<void>;
}

/** The in-memory file system. Paths are absolute POSIX paths. */
export class MemoryFileSystem implements ShellFileSystem {
  /** The time the next write gets, in ms; every write moves it on by one. */
  clock = 1_700_000_000_000;
  private inodes = 1;
  private readonly entries = new Map<string, Entry>([
    ["/", { kind: "dir", stamp: { mtime: 0, birthtime: 0, ino: 1 } }],
  ]);
  private readonly failures: Failure[] = [];
  private readonly holds: Hold[] = [];
  /** Every call, in order. */
  readonly calls: FileCall[] = [];
  /** Folders (with their subtrees) the scope admits; every path when empty. */
  scopes: string[] = [];

  /** Starts with these files (texts), making their folders. */
  constructor(files: Record<string, string> = {}) {
    for (const [path, text] of Object.entries(files)) this.setText(path, text);
  }

  // --- Arranging and inspecting ---

  /** Makes a folder and its parents. */
  makeFolder(path: string): void {
    if (path === "/") return;
    this.makeFolder(parentOf(path));
    if (!this.entries.has(path)) this.entries.set(path, { kind: "dir", stamp: this.stamp() });
  }

  private stamp(mtime?: number): Stamp {
    const time = mtime ?? this.clock++;
    return { mtime: time, birthtime: time, ino: ++this.inodes };
  }

  /** Writes a file as another program would: no call is recorded. `mtime` sets its time. */
  setText(path: string, text: string, mtime?: number): void {
    this.setBytes(path, new TextEncoder().encode(text), mtime);
  }

  /** Writes raw bytes as another program would. */
  setBytes(path: string, bytes: Uint8Array, mtime?: number): void {
    this.makeFolder(parentOf(path));
    this.entries.set(path, { kind: "file", bytes: bytes.slice(), stamp: this.stamp(mtime) });
  }

  /** Makes a symbolic link. */
  link(path: string, target: string): void {
    this.makeFolder(parentOf(path));
    this.entries.set(path, { kind: "symlink", target, stamp: this.stamp() });
  }

  /** The modification time `lstat` reports, or undefined when nothing is there. */
  mtimeOf(path: string): number | undefined {
    return this.entries.get(path)?.stamp.mtime;
  }

  /** Removes an entry and everything in it, as another program would. */
  delete(path: string): void {
    for (const key of [...this.entries.keys()]) if (key === path || isBelow(key, path)) this.entries.delete(key);
  }

  /** The text of a file, or undefined when there is none. */
  text(path: string): string | undefined {
    const entry = this.entries.get(path);
    return entry?.kind === "file" ? new TextDecoder().decode(entry.bytes) : undefined;
  }

  /** Whether anything is at the path. */
  has(path: string): boolean {
    return this.entries.has(path);
  }

  /** Every file below a folder, sorted. */
  files(folder = "/"): string[] {
    return [...this.entries]
      .filter(([path, entry]) => entry.kind === "file" && isBelow(path, folder))
      .map(([path]) => path)
      .sort();
  }

  /** Makes the next `times` calls of `op` (on `path`, or on any path) fail with `error`. */
  fail(op: FileOperation, path: string | undefined, error: string, times = 1): void {
    this.failures.push({ op, path, error, times });
  }

  /** Holds calls of `op` (on `path`, or any) until the answered function is called. */
  hold(op: FileOperation, path?: string): () => void {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const hold: Hold = { op, path, gate };
    this.holds.push(hold);
    return () => {
      this.holds.splice(this.holds.indexOf(hold), 1);
      release();
    };
  }

  // --- The service ---

  private async enter(call: FileCall): Promise<void> {
    this.calls.push(call);
    await this.admit(call);
  }

  // The holds, scopes and scripted failures of a call.
  private async admit(call: FileCall): Promise<void> {
    const hold = this.holds.find((h) => h.op === call.op && (h.path === undefined || h.path === call.path));
    if (hold) await hold.gate;
    for (const path of [call.path, call.to]) {
      if (path !== undefined && this.scopes.length > 0 && !this.scopes.some((s) => path === s || isBelow(path, s))) {
        throw `forbidden path: ${path}`;
      }
    }
    const failure = this.failures.find((f) => f.op === call.op && (f.path === undefined || f.path === call.path));
    if (failure) {
      if (--failure.times <= 0) this.failures.splice(this.failures.indexOf(failure), 1);
      throw failure.error;
    }
  }

  private file(path: string): Uint8Array {
    const entry = this.entries.get(path);
    if (!entry) throw errors.ENOENT;
    if (entry.kind === "dir") throw errors.EISDIR;
    if (entry.kind === "symlink") return this.file(entry.target);
    return entry.bytes;
  }

  private writeEntry(path: string, bytes: Uint8Array, options: WriteOptions): void {
    const parent = this.entries.get(parentOf(path));
    if (!parent) throw errors.ENOENT;
    if (parent.kind !== "dir") throw errors.ENOTDIR;
    const existing = this.entries.get(path);
    if (existing && options.createNew) throw errors.EEXIST;
    if (existing?.kind === "dir") throw errors.EISDIR;
    this.entries.set(path, { kind: "file", bytes: bytes.slice(), stamp: this.stamp() });
  }

  async readDir(path: string, part?: DirPart): Promise<DirEntry[]> {
    await this.enter({ op: "readDir", path });
    const entry = this.entries.get(path);
    if (!entry) throw errors.ENOENT;
    if (entry.kind !== "dir") throw errors.ENOTDIR;
    const children = [...this.entries]
      .filter(([key]) => key !== path && parentOf(key) === path)
      .map(([key, child]) => ({
        name: nameOf(key),
        isDirectory: child.kind === "dir",
        isFile: child.kind === "file",
        isSymlink: child.kind === "symlink",
      }));
    return part === undefined ? children : children.slice(part.offset, part.offset + part.limit);
  }

  // Each folder as its own readDir: its holds and scripted failures apply, and the call waits for all.
  async readDirs(paths: readonly string[], part?: DirPart): Promise<DirListing[]> {
    this.calls.push({ op: "readDirs", path: paths.join("\n") });
    return Promise.all(
      paths.map((path) =>
        this.readDir(path, part).then(
          (entries) => ({ entries }),
          (error: unknown) => ({ error: String(error) }),
        ),
      ),
    );
  }

  // One call for all; each folder meets its own holds and scripted failures, and is answered in its place.
  async readDirsWithStats(paths: readonly string[]): Promise<StatListing[]> {
    this.calls.push({ op: "readDirsWithStats", path: paths.join("\n") });
    return Promise.all(
      paths.map(async (path): Promise<StatListing> => {
        try {
          await this.admit({ op: "readDirsWithStats", path });
          const entry = this.entries.get(path);
          if (!entry) throw errors.ENOENT;
          if (entry.kind !== "dir") throw errors.ENOTDIR;
          const entries = [...this.entries.keys()]
            .filter((key) => key !== path && parentOf(key) === path)
            .map((key) => ({ name: nameOf(key), ...this.info(key) }));
          return { entries, folder: this.info(path) };
        } catch (error) {
          return { error: String(error) };
        }
      }),
    );
  }

  async readTextFile(path: string): Promise<string> {
    await this.enter({ op: "readTextFile", path });
    return new TextDecoder("utf-8").decode(this.file(path));
  }

  async readFile(path: string): Promise<Uint8Array> {
    await this.enter({ op: "readFile", path });
    return this.file(path).slice();
  }

  async writeTextFile(path: string, data: string, options: WriteOptions = {}): Promise<void> {
    await this.enter({ op: "writeTextFile", path, text: data, ...(options.createNew ? { createNew: true } : {}) });
    this.writeEntry(path, new TextEncoder().encode(data), options);
  }

  async writeFile(path: string, data: Uint8Array, options: WriteOptions = {}): Promise<void> {
    await this.enter({ op: "writeFile", path, ...(options.createNew ? { createNew: true } : {}) });
    this.writeEntry(path, data, options);
  }

  async mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
    await this.enter({ op: "mkdir", path });
    const existing = this.entries.get(path);
    if (options.recursive) {
      if (existing && existing.kind !== "dir") throw errors.EEXIST;
      this.makeFolder(path);
      return;
    }
    if (existing) throw errors.EEXIST;
    const parent = this.entries.get(parentOf(path));
    if (!parent) throw errors.ENOENT;
    if (parent.kind !== "dir") throw errors.ENOTDIR;
    this.entries.set(path, { kind: "dir", stamp: this.stamp() });
  }

  async remove(path: string, options: { recursive?: boolean } = {}): Promise<void> {
    await this.enter({ op: "remove", path });
    const entry = this.entries.get(path);
    if (!entry) throw errors.ENOENT;
    if (entry.kind === "dir" && !options.recursive && [...this.entries.keys()].some((key) => isBelow(key, path))) {
      throw errors.ENOTEMPTY;
    }
    this.delete(path);
  }

  async rename(oldPath: string, newPath: string): Promise<void> {
    await this.enter({ op: "rename", path: oldPath, to: newPath });
    if (!this.entries.has(oldPath)) throw errors.ENOENT;
    if (this.entries.has(newPath)) throw errors.EEXIST;
    if (!this.entries.has(parentOf(newPath))) throw errors.ENOENT;
    for (const [key, entry] of [...this.entries]) {
      if (key !== oldPath && !isBelow(key, oldPath)) continue;
      this.entries.delete(key);
      this.entries.set(newPath + key.slice(oldPath.length), entry);
    }
  }

  async exists(path: string): Promise<boolean> {
    await this.enter({ op: "exists", path });
    return this.entries.has(path);
  }

  async lstat(path: string): Promise<EntryInfo> {
    await this.enter({ op: "lstat", path });
    return this.info(path);
  }

  private info(path: string): EntryInfo {
    const entry = this.entries.get(path);
    if (!entry) throw errors.ENOENT;
    return {
      isFile: entry.kind === "file",
      isDirectory: entry.kind === "dir",
      isSymlink: entry.kind === "symlink",
      size: entry.kind === "file" ? entry.bytes.length : 0,
      mtime: entry.stamp.mtime,
      birthtime: entry.stamp.birthtime,
      dev: 1,
      ino: entry.stamp.ino,
      mode: entry.kind === "dir" ? 0o40755 : 0o100644,
      readonly: false,
    };
  }
}
