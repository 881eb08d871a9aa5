// For tests: a cloud file store in memory with the remote side's contract, that copies moves as
// the cloud files client does (new ids), refuses empty files, refuses to write over or delete a
// version the caller did not name, keeps files its listing hides (which make their folder
// impossible to delete), and records every call.
import { sha256Hex } from "../diskAdapter";
import { isAtOrInside, parentPath } from "../mirrorPaths";
import type { RemoteEntry } from "../mirrorEntries";
import type { MirrorRemote, RemoteMoveAnswer, RemoteWriteAnswer } from "../mirrorSides";

interface Stored extends RemoteEntry {
  bytes: Uint8Array;
  /** Left out of listings, as the client leaves out files that are not notes. */
  hidden: boolean;
}

/** One call the remote received. */
interface RemoteCall {
  op: "list" | "mkdir" | "remove" | "move" | "download" | "upload" | "replace";
  path: string;
  to?: string;
  /** For a replacement: the base version it named. */
  base?: string;
}

type Operation = RemoteCall["op"];

/** An error as the remote side gives them. */
export function remoteError(fields: { code?: string; status?: number; name?: string }): Error {
  return Object.assign(new Error(fields.code ?? String(fields.status ?? fields.name)), fields);
}

const text = (value: string) => new TextEncoder().encode(value);

/** The in-memory cloud. */
export class MemoryRemote implements MirrorRemote {
  readonly copiesMoves: boolean;
  readonly calls: RemoteCall[] = [];
  /** The time the next write gets. */
  clock = 1_800_000_000_000;
  /** Listings find no folder for the notes (and so nothing); a write then makes a new, empty one. */
  rootMissing = false;
  /** How many folders for the notes were made because none was found. */
  rootsMade = 0;
  private readonly entries = new Map<string, Stored>();
  private serial = 0;
  private readonly failures: Array<{ op: Operation; path?: string; error: unknown; times: number }> = [];
  private readonly holds: Array<{ op: Operation; gate: Promise<void> }> = [];

  constructor(options: { copiesMoves?: boolean } = {}) {
    this.copiesMoves = options.copiesMoves ?? true;
  }

  // --- Arranging and inspecting ---

  /** Puts a file in the cloud as another device would; answers its entry. */
  async put(path: string, content: string, options: { mtime?: number; hidden?: boolean } = {}): Promise<RemoteEntry> {
    this.folder(parentPath(path));
    const bytes = text(content);
    const existing = this.at(path);
    const entry: Stored = {
      id: existing?.kind === "file" ? existing.id : this.newId(),
      path,
      kind: "file",
      mtime: options.mtime ?? this.clock++,
      version: await sha256Hex(bytes),
      bytes,
      hidden: options.hidden ?? false,
    };
    this.entries.set(entry.id, entry);
    return this.copy(entry);
  }

  /** Puts a second file at a path that already holds one (the cloud allows it). */
  async putTwin(path: string, content: string): Promise<void> {
    const bytes = text(content);
    const id = this.newId();
    this.entries.set(id, {
      id,
      path,
      kind: "file",
      mtime: this.clock++,
      version: await sha256Hex(bytes),
      bytes,
      hidden: false,
    });
  }

  /** Makes a folder and its parents. */
  folder(path: string): void {
    if (path === "" || this.at(path)) return;
    this.folder(parentPath(path));
    const id = this.newId();
    this.entries.set(id, { id, path, kind: "folder", mtime: 0, version: "", bytes: new Uint8Array(), hidden: false });
  }

  /** Renames an entry in place as another device would: the id stays. */
  relocate(path: string, to: string): void {
    for (const entry of this.entries.values())
      if (isAtOrInside(entry.path, path)) entry.path = to + entry.path.slice(path.length);
  }

  /** Deletes an entry as another device would. */
  drop(path: string): void {
    for (const [id, entry] of this.entries) if (isAtOrInside(entry.path, path)) this.entries.delete(id);
  }

  /** The text of the listed file at a path. */
  text(path: string): string | undefined {
    const entry = this.at(path);
    return entry?.kind === "file" ? new TextDecoder().decode(entry.bytes) : undefined;
  }

  /** The entry at a path. */
  entry(path: string): RemoteEntry | undefined {
    const entry = this.at(path);
    return entry ? this.copy(entry) : undefined;
  }

  /** Every path with its text ("/" for a folder), sorted; hidden files included. */
  contents(): Record<string, string> {
    const out: Record<string, string> = {};
    for (const entry of [...this.entries.values()].sort((a, b) => (a.path < b.path ? -1 : 1))) {
      out[entry.path] = entry.kind === "folder" ? "/" : new TextDecoder().decode(entry.bytes);
    }
    return out;
  }

  /** Calls other than listings. */
  writes(): RemoteCall[] {
    return this.calls.filter((call) => call.op !== "list");
  }

  /** Makes the next `times` calls of `op` (on `path`, or any) fail with `error`. */
  fail(op: Operation, error: unknown, path?: string, times = 1): void {
    this.failures.push({ op, path, error, times });
  }

  /** Holds calls of `op` until the answered function is called. */
  hold(op: Operation): () => void {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const held = { op, gate };
    this.holds.push(held);
    return () => {
      this.holds.splice(this.holds.indexOf(held), 1);
      release();
    };
  }

  // --- The remote side ---

  async list(signal: AbortSignal): Promise<RemoteEntry[]> {
    await this.enter({ op: "list", path: "" }, signal);
    if (this.rootMissing) return [];
    return [...this.entries.values()].filter((entry) => !entry.hidden).map((entry) => this.copy(entry));
  }

  hasRoot(): boolean {
    return !this.rootMissing;
  }

  async mkdir(path: string, signal: AbortSignal): Promise<RemoteEntry> {
    await this.enter({ op: "mkdir", path }, signal);
    this.makeRootIfMissing();
    if (parentPath(path) !== "" && this.at(parentPath(path))?.kind !== "folder")
      throw remoteError({ code: "contract" });
    const existing = this.at(path);
    if (existing && existing.kind !== "folder") throw remoteError({ code: "contract" });
    this.folder(path);
    return this.copy(this.at(path)!);
  }

  async remove(entry: RemoteEntry, signal: AbortSignal): Promise<void> {
    await this.enter({ op: "remove", path: entry.path }, signal);
    const stored = this.entries.get(entry.id);
    if (!stored) return;
    // As the files client does: a file only while it is the version the caller saw, a folder only
    // while it holds nothing.
    if (stored.kind === "file" && (stored.version !== entry.version || stored.mtime !== entry.mtime))
      throw remoteError({ code: "changed" });
    const below = [...this.entries.values()].filter(
      (other) => other.id !== stored.id && isAtOrInside(other.path, stored.path),
    );
    if (below.some((other) => other.hidden)) throw remoteError({ code: "foreign" });
    if (below.length > 0) throw remoteError({ code: "changed" });
    this.entries.delete(stored.id);
  }

  async move(entry: RemoteEntry, to: string, signal: AbortSignal): Promise<RemoteMoveAnswer> {
    await this.enter({ op: "move", path: entry.path, to }, signal);
    const stored = this.entries.get(entry.id);
    if (!stored || stored.path !== entry.path) throw remoteError({ code: "move" });
    if (stored.kind === "file" && (stored.version !== entry.version || stored.mtime !== entry.mtime))
      throw remoteError({ code: "changed" });
    const target = this.at(to);
    if (target && (target.kind !== stored.kind || target.version !== stored.version))
      throw remoteError({ code: "move" });
    const moving = [...this.entries.values()].filter((other) => isAtOrInside(other.path, stored.path));
    const relocated: RemoteEntry[] = [];
    for (const other of moving) {
      const path = to + other.path.slice(stored.path.length);
      const existing = this.at(path);
      if (existing) this.entries.delete(existing.id);
      this.entries.delete(other.id);
      const moved = { ...other, id: this.copiesMoves ? this.newId() : other.id, path };
      this.entries.set(moved.id, moved);
      relocated.push(this.copy(moved));
    }
    const answer = this.copy(this.at(to)!);
    return this.copiesMoves ? { ...answer, relocated } : answer;
  }

  async download(entry: RemoteEntry, signal: AbortSignal): Promise<Uint8Array> {
    await this.enter({ op: "download", path: entry.path }, signal);
    const stored = this.entries.get(entry.id);
    if (!stored || stored.kind !== "file" || stored.version !== entry.version) throw remoteError({ code: "contract" });
    return stored.bytes.slice();
  }

  async upload(path: string, bytes: Uint8Array, _mtime: number, signal: AbortSignal): Promise<RemoteWriteAnswer> {
    await this.enter({ op: "upload", path }, signal);
    if (bytes.length === 0) throw remoteError({ code: "empty" });
    this.makeRootIfMissing();
    const version = await sha256Hex(bytes);
    if (parentPath(path) !== "" && this.at(parentPath(path))?.kind !== "folder")
      throw remoteError({ code: "contract" });
    // The service refuses a name taken in the folder.
    if (this.at(path)) throw remoteError({ code: "http", status: 409 });
    const id = this.newId();
    const entry: Stored = { id, path, kind: "file", mtime: this.clock++, version, bytes: bytes.slice(), hidden: false };
    this.entries.set(id, entry);
    return this.copy(entry);
  }

  async replace(
    entry: RemoteEntry,
    bytes: Uint8Array,
    _mtime: number,
    signal: AbortSignal,
  ): Promise<RemoteWriteAnswer> {
    await this.enter({ op: "replace", path: entry.path, base: entry.version }, signal);
    if (bytes.length === 0) throw remoteError({ code: "empty" });
    const version = await sha256Hex(bytes);
    // Decided and stored in one step, as one request of the service is: nothing lands between.
    const stored = this.entries.get(entry.id);
    if (!stored || stored.kind !== "file" || stored.version !== entry.version) throw remoteError({ code: "changed" });
    Object.assign(stored, { bytes: bytes.slice(), version, mtime: this.clock++ });
    return { ...this.copy(stored), conflict: false };
  }

  // --- Inside ---

  private makeRootIfMissing(): void {
    if (!this.rootMissing) return;
    this.rootMissing = false;
    this.rootsMade += 1;
    this.entries.clear();
  }

  private newId(): string {
    return `r${++this.serial}`;
  }

  private at(path: string): Stored | undefined {
    for (const entry of this.entries.values()) if (entry.path === path && !entry.hidden) return entry;
    return undefined;
  }

  private copy(entry: Stored): RemoteEntry {
    return { id: entry.id, path: entry.path, kind: entry.kind, mtime: entry.mtime, version: entry.version };
  }

  private async enter(call: RemoteCall, signal: AbortSignal): Promise<void> {
    this.calls.push(call);
    const held = this.holds.find((hold) => hold.op === call.op);
    if (held) await held.gate;
    if (signal.aborted) throw signal.reason;
    const index = this.failures.findIndex(
      (failure) => failure.op === call.op && (failure.path === undefined || failure.path === call.path),
    );
    if (index >= 0) {
      const failure = this.failures[index]!;
      if (--failure.times <= 0) this.failures.splice(index, 1);
      throw failure.error;
    }
  }
}
