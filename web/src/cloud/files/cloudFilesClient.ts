// The remote side of the mirror: the account's personal area of the cloud file store as a tree
// of entries under one notes root. The tree is read from two tables of the cloud database; file
// contents go through the backend files API. A client belongs to one account for good.
import { acceptsMirrorEntry } from "../mirror/copyPaths";
import type { EntryKind, RemoteEntry } from "../mirror/mirrorEntries";
import { compareDepthThenLocale, isAtOrInside, lastSegment, parentPath } from "../mirror/mirrorPaths";
import type { MirrorRemote, RemoteMoveAnswer, RemoteWriteAnswer } from "../mirror/mirrorSides";
import {
  defaultCloudFilesConfig,
  legacyRootFolderName,
  maxCloudFileBytes,
  notesFolderName,
  rootRenameIntervalMs,
  rootRenameTimeoutMs,
  type CloudFilesConfig,
} from "./cloudFilesConfig";
import { checkCloudPath, isNonEmptyText, isSha256Hex, parseCloudTime, requireObject } from "./cloudValues";
import { checkContent, checkContentHeaders, readLimitedBody } from "./contentDownload";
import { contractError, CorvelaFilesError } from "./corvelaFilesError";
import { FilesAccess, identityOf, type FilesAccessPorts, type FilesAccount } from "./filesAccess";
import type { DecodedMutation } from "./mutationAnswer";
import { buildRemoteTree, readFolderRows, type IgnoredEntry, type IndexedEntry } from "./remoteTree";
import { defaultTimeLimits, TimeLimits, type TimeLimitSettings } from "./timeLimits";
import { listAllRows, rowsInFolder, rowsWithId } from "./tableRows";

/** Options of `createCloudFilesClient`. */
interface CloudFilesOptions extends Partial<Pick<FilesAccessPorts, "fetch" | "isOnline">> {
  getCorvelaSession: FilesAccessPorts["getCorvelaSession"];
  getSupabase: FilesAccessPorts["getSupabase"];
  /** Rows per listing page, 1 to 1,000; 250 by default. */
  pageSize?: number;
  /** The file size limit, never above 50 MiB. */
  maxFileBytes?: number;
  /** Told once per text of a cloud name or path the listing leaves out, with its kind for a path. */
  onIgnored?: (text: string, kind?: EntryKind) => void;
  /** How long the service may show no progress before an operation gives up; 30 s by default. */
  timeLimits?: TimeLimitSettings;
}

/** The cloud files client: the mirror's remote side. */
export interface CloudFilesClient extends MirrorRemote {
  list(signal: AbortSignal): Promise<RemoteEntry[]>;
}

const folderMoveAttempts = 3;

function copyOf<T extends RemoteEntry>(entry: T): RemoteEntry {
  return { id: entry.id, path: entry.path, kind: entry.kind, mtime: entry.mtime, version: entry.version };
}

function multipartFile(path: string, bytes: Uint8Array): Blob {
  const type = /\.md$/i.test(path) ? "text/markdown; charset=utf-8" : "application/octet-stream";
  return new Blob([bytes as Uint8Array<ArrayBuffer>], { type });
}

class FilesClient implements CloudFilesClient {
  readonly copiesMoves = true;
  private readonly access: FilesAccess;
  private readonly pageSize: number;
  private readonly maxFileBytes: number;
  private index = new Map<string, IndexedEntry>();
  private ambiguous = new Set<string>();
  private foreign = new Set<string>();
  private rootId: string | null = null;
  private listed = false;
  private readonly reported = new Set<string>();
  private pendingListing: Promise<RemoteEntry[]> | undefined;
  private pendingRoot: Promise<string> | undefined;
  private readonly pendingFolders = new Map<string, Promise<RemoteEntry>>();
  private nextRenameAt = 0;

  constructor(
    account: FilesAccount,
    private readonly config: CloudFilesConfig,
    private readonly options: CloudFilesOptions,
  ) {
    const maxFileBytes = options.maxFileBytes ?? maxCloudFileBytes;
    if (!Number.isInteger(maxFileBytes) || maxFileBytes < 1) throw contractError();
    this.maxFileBytes = Math.min(maxFileBytes, maxCloudFileBytes);
    const pageSize = Math.trunc(options.pageSize ?? 250);
    this.pageSize = Number.isFinite(pageSize) ? Math.min(1000, Math.max(1, pageSize)) : 250;
    this.access = new FilesAccess(
      identityOf(account),
      config,
      {
        getCorvelaSession: options.getCorvelaSession,
        getSupabase: options.getSupabase,
        fetch: options.fetch ?? ((input, init) => fetch(input, init)),
        isOnline: options.isOnline ?? (() => typeof navigator === "undefined" || navigator.onLine !== false),
      },
      new TimeLimits(options.timeLimits ?? defaultTimeLimits),
    );
  }

  /** Runs one operation under its time limit. */
  private limited<T>(signal: AbortSignal, operation: (limited: AbortSignal) => Promise<T>): Promise<T> {
    return this.access.limits.run(signal, operation);
  }

  // --- Listing ---

  list(signal: AbortSignal): Promise<RemoteEntry[]> {
    return this.limited(signal, (limited) => this.shareListing(limited));
  }

  hasRoot(): boolean {
    return this.rootId !== null;
  }

  private shareListing(signal: AbortSignal): Promise<RemoteEntry[]> {
    if (!this.pendingListing) {
      this.pendingListing = this.readListing(signal).finally(() => {
        this.pendingListing = undefined;
      });
    }
    return this.pendingListing;
  }

  /** The index exists: lists once, unless a listing already completed. */
  private async ensureIndex(signal: AbortSignal): Promise<void> {
    if (!this.listed) await this.shareListing(signal);
  }

  private report({ text, kind }: IgnoredEntry): void {
    if (this.reported.has(text)) return;
    this.reported.add(text);
    this.options.onIgnored?.(text, kind);
  }

  private async findRoot(folders: ReturnType<typeof readFolderRows>, signal: AbortSignal): Promise<string | null> {
    const topLevel = folders.filter((folder) => folder.parentId === null);
    const legacy = topLevel.filter((folder) => folder.name === legacyRootFolderName);
    const current = topLevel.filter((folder) => folder.name === notesFolderName);
    if (legacy.length > 1) throw contractError();
    if (legacy.length === 1) {
      if (current.length === 0) await this.renameRoot(legacy[0]!.id, signal);
      return legacy[0]!.id;
    }
    if (current.length === 0) return null;
    let answer: unknown;
    try {
      const response = await this.access.apiRequest(this.config.rootLookupPath, { method: "GET" }, signal);
      answer = await response.json();
      this.access.checkIdentity(signal);
    } catch (error) {
      if (!(
        error instanceof CorvelaFilesError &&
        error.code === "http" &&
        (error.status === 404 || error.status === 405)
      ))
        throw error;
      // A lookup that finds nothing while a folder of the root's name stands at the top level must
      // not make the mirror create a second root, which would take its place for good: the one
      // candidate is the root, and several cannot be told apart.
      if (current.length === 1) return current[0]!.id;
      throw contractError();
    }
    const id = requireObject(answer).id;
    if (!isNonEmptyText(id) || current.filter((folder) => folder.id === id).length !== 1) throw contractError();
    return id;
  }

  private async readListing(signal: AbortSignal): Promise<RemoteEntry[]> {
    this.access.checkIdentity(signal);
    const { columns, category } = this.config;
    const folders = readFolderRows(
      await listAllRows(this.access, "rq_folders", columns.folder, category, this.pageSize, signal),
      columns.folder,
    );
    const rootId = await this.findRoot(folders, signal);
    const files =
      rootId === null ? [] : await listAllRows(this.access, "rq_files", columns.file, category, this.pageSize, signal);
    const tree =
      rootId === null
        ? {
            entries: [],
            index: new Map<string, IndexedEntry>(),
            ambiguous: new Set<string>(),
            foreign: new Set<string>(),
            ignored: [],
          }
        : buildRemoteTree(rootId, folders, files, columns.file, acceptsMirrorEntry);
    this.access.checkIdentity(signal);
    for (const ignored of tree.ignored) this.report(ignored);
    this.rootId = rootId;
    this.foreign = tree.foreign;
    this.index = tree.index;
    this.ambiguous = tree.ambiguous;
    this.listed = true;
    return tree.entries.map(copyOf);
  }

  /** Gives a root of the earlier name its current name; never fails but for the caller's checks. */
  private async renameRoot(rootId: string, signal: AbortSignal): Promise<void> {
    if (this.nextRenameAt > Date.now()) return;
    this.access.checkIdentity(signal);
    this.nextRenameAt = Date.now() + rootRenameIntervalMs;
    const own = new AbortController();
    const timer = setTimeout(() => own.abort(), rootRenameTimeoutMs);
    const follow = () => own.abort();
    signal.addEventListener("abort", follow, { once: true });
    try {
      await this.access.apiRequest(
        this.config.rootRenamePath(rootId),
        {
          method: "PATCH",
          json: { category: this.config.category, previous_name: legacyRootFolderName, name: notesFolderName },
        },
        own.signal,
      );
    } catch {
      // A root that keeps its earlier name still works; the next attempt comes later.
    } finally {
      clearTimeout(timer);
      signal.removeEventListener("abort", follow);
    }
    this.access.checkIdentity(signal);
  }

  private async ensureRoot(signal: AbortSignal): Promise<string> {
    await this.ensureIndex(signal);
    if (this.rootId !== null) return this.rootId;
    if (!this.pendingRoot) {
      this.pendingRoot = this.createRoot(signal).finally(() => {
        this.pendingRoot = undefined;
      });
    }
    return this.pendingRoot;
  }

  private async createRoot(signal: AbortSignal): Promise<string> {
    // Another computer of the account may have made the root since the listing.
    const { columns, category } = this.config;
    const folders = readFolderRows(
      await listAllRows(this.access, "rq_folders", columns.folder, category, this.pageSize, signal),
      columns.folder,
    );
    const found = await this.findRoot(folders, signal);
    if (found !== null) {
      this.rootId = found;
      return found;
    }
    const response = await this.access.apiRequest(
      "/workspace/archivos/carpetas",
      { method: "POST", json: this.config.createFolderBody(legacyRootFolderName, null) },
      signal,
    );
    const answer: unknown = await response.json();
    this.access.checkIdentity(signal);
    const root = this.config.decodeMutation(answer, "folder");
    if ((root.name !== legacyRootFolderName && root.name !== notesFolderName) || root.parentId !== null)
      throw contractError();
    if (root.name !== notesFolderName) await this.renameRoot(root.id, signal);
    this.rootId = root.id;
    return root.id;
  }

  // --- Writes ---

  private refuseAmbiguous(path: string): void {
    for (const twin of this.ambiguous) if (isAtOrInside(path, twin)) throw contractError();
  }

  /** Checks a write answer against the request and puts the entry into the index. */
  private record(
    path: string,
    parentId: string,
    decoded: DecodedMutation,
    kind: EntryKind,
    write: "create" | "upload" | "replace",
    sameId?: string,
  ): RemoteWriteAnswer {
    if (decoded.name !== lastSegment(path) || decoded.parentId !== parentId || !Number.isFinite(decoded.mtime))
      throw contractError();
    if (sameId !== undefined && decoded.id !== sameId) throw contractError();
    if (kind === "file" && !isSha256Hex(decoded.version)) throw contractError();
    if (write === "replace" && typeof decoded.conflict !== "boolean") throw contractError();
    const entry: RemoteEntry = {
      id: decoded.id,
      path,
      kind,
      mtime: kind === "folder" ? 0 : decoded.mtime,
      version: kind === "folder" ? "" : decoded.version,
    };
    this.index.set(path, { entry, parentId });
    const answer: RemoteWriteAnswer = copyOf(entry);
    if (decoded.conflict !== undefined) answer.conflict = decoded.conflict;
    return answer;
  }

  mkdir(path: string, signal: AbortSignal): Promise<RemoteEntry> {
    return this.limited(signal, (limited) => this.makeFolder(path, limited));
  }

  private async makeFolder(path: string, signal: AbortSignal): Promise<RemoteEntry> {
    checkCloudPath(path);
    await this.ensureIndex(signal);
    this.refuseAmbiguous(path);
    const indexed = this.index.get(path);
    if (indexed) {
      if (indexed.entry.kind !== "folder") throw contractError();
      return copyOf(indexed.entry);
    }
    let pending = this.pendingFolders.get(path);
    if (!pending) {
      pending = this.createFolder(path, signal).finally(() => this.pendingFolders.delete(path));
      this.pendingFolders.set(path, pending);
    }
    return copyOf(await pending);
  }

  private async parentIdFor(path: string, signal: AbortSignal): Promise<string> {
    const parent = parentPath(path);
    return parent === "" ? this.ensureRoot(signal) : (await this.makeFolder(parent, signal)).id;
  }

  private async createFolder(path: string, signal: AbortSignal): Promise<RemoteEntry> {
    const parentId = await this.parentIdFor(path, signal);
    try {
      const response = await this.access.apiRequest(
        "/workspace/archivos/carpetas",
        { method: "POST", json: this.config.createFolderBody(lastSegment(path), parentId) },
        signal,
      );
      const answer: unknown = await response.json();
      this.access.checkIdentity(signal);
      return this.record(path, parentId, this.config.decodeMutation(answer, "folder"), "folder", "create");
    } catch (error) {
      if (!(error instanceof CorvelaFilesError && error.code === "http" && error.status === 409)) throw error;
      // Someone made it meanwhile: it counts when it is where it was asked for.
      await this.readListing(signal);
      const found = this.index.get(path);
      if (found && found.entry.kind === "folder" && found.parentId === parentId) return found.entry;
      throw error;
    }
  }

  private checkSize(bytes: Uint8Array): void {
    if (bytes.length > this.maxFileBytes) throw new CorvelaFilesError("http", 413);
    if (bytes.length === 0 && this.config.rejectsEmptyFiles) throw new CorvelaFilesError("empty");
  }

  private form(path: string, bytes: Uint8Array, fields: Record<string, string>): FormData {
    const form = new FormData();
    form.append("file", multipartFile(path, bytes), lastSegment(path));
    for (const [name, value] of Object.entries(fields)) form.append(name, value);
    return form;
  }

  upload(path: string, bytes: Uint8Array, mtime: number, signal: AbortSignal): Promise<RemoteWriteAnswer> {
    return this.limited(signal, (limited) => this.uploadFile(path, bytes, mtime, limited));
  }

  private async uploadFile(
    path: string,
    bytes: Uint8Array,
    _mtime: number,
    signal: AbortSignal,
  ): Promise<RemoteWriteAnswer> {
    this.checkSize(bytes);
    this.access.checkIdentity(signal);
    checkCloudPath(path);
    await this.ensureIndex(signal);
    this.refuseAmbiguous(path);
    const parentId = await this.parentIdFor(path, signal);
    const response = await this.access.apiRequest(
      "/workspace/archivos",
      {
        method: "POST",
        body: this.form(path, bytes, { category: this.config.category, folder_id: parentId }),
        sending: bytes.length,
      },
      signal,
    );
    const answer: unknown = await response.json();
    this.access.checkIdentity(signal);
    return this.record(path, parentId, this.config.decodeMutation(answer, "file"), "file", "upload");
  }

  replace(entry: RemoteEntry, bytes: Uint8Array, mtime: number, signal: AbortSignal): Promise<RemoteWriteAnswer> {
    return this.limited(signal, (limited) => this.replaceFile(entry, bytes, mtime, limited));
  }

  private async replaceFile(
    entry: RemoteEntry,
    bytes: Uint8Array,
    _mtime: number,
    signal: AbortSignal,
  ): Promise<RemoteWriteAnswer> {
    if (entry.kind !== "file" || !isSha256Hex(entry.version)) throw contractError();
    this.checkSize(bytes);
    this.access.checkIdentity(signal);
    checkCloudPath(entry.path);
    await this.ensureIndex(signal);
    this.refuseAmbiguous(entry.path);
    const parentId = await this.parentIdFor(entry.path, signal);
    // The files service takes the base version only to tell of a conflict afterwards, and writes
    // over any version all the same: so the row is read again right before, and a version the
    // caller never saw is not written over.
    const row = await this.currentFileRow(entry.id, signal);
    if (!row || row.version !== entry.version.toLowerCase()) throw new CorvelaFilesError("changed");
    const response = await this.access.apiRequest(
      `/workspace/archivos/${encodeURIComponent(entry.id)}`,
      { method: "PUT", body: this.form(entry.path, bytes, { version_vista: entry.version }), sending: bytes.length },
      signal,
    );
    const answer: unknown = await response.json();
    this.access.checkIdentity(signal);
    return this.record(entry.path, parentId, this.config.decodeMutation(answer, "file"), "file", "replace", entry.id);
  }

  download(entry: RemoteEntry, signal: AbortSignal): Promise<Uint8Array> {
    return this.limited(signal, (limited) => this.downloadFile(entry, limited));
  }

  private async downloadFile(entry: RemoteEntry, signal: AbortSignal): Promise<Uint8Array> {
    if (entry.kind !== "file") throw contractError();
    const response = await this.access.apiRequest(
      `/workspace/archivos/${encodeURIComponent(entry.id)}/contenido`,
      { method: "GET" },
      signal,
    );
    checkContentHeaders(response, entry, this.maxFileBytes, this.config.requireContentMetadata);
    const bytes = await readLimitedBody(response, this.maxFileBytes, () => {
      this.access.limits.progress(signal);
      this.access.checkIdentity(signal);
    });
    await checkContent(bytes, entry);
    return bytes;
  }

  // --- Deletes ---

  private forget(path: string, folder: boolean): void {
    for (const key of [...this.index.keys()])
      if (key === path || (folder && isAtOrInside(key, path))) this.index.delete(key);
  }

  private async deleteEntry(entry: RemoteEntry, signal: AbortSignal): Promise<void> {
    const path =
      entry.kind === "folder"
        ? this.config.deleteFolderPath(entry.id)
        : `/workspace/archivos/${encodeURIComponent(entry.id)}`;
    await this.access.apiRequest(path, { method: "DELETE" }, signal);
    this.forget(entry.path, entry.kind === "folder");
  }

  /**
   * Deletes a folder that holds nothing. The service deletes a folder with everything in it, so
   * whatever came into it since the listing would go along unseen: it is looked for right before.
   */
  private async deleteEmptyFolder(folder: RemoteEntry, signal: AbortSignal): Promise<void> {
    const { columns, category } = this.config;
    const folders = await rowsInFolder(this.access, "rq_folders", columns.folder, category, folder.id, 1, signal);
    const files =
      folders.length > 0
        ? []
        : await rowsInFolder(this.access, "rq_files", columns.file, category, folder.id, 1, signal);
    if (folders.length > 0 || files.length > 0) throw new CorvelaFilesError("changed");
    await this.deleteEntry(folder, signal);
  }

  /** The file's row as it stands now, or undefined when it is gone. */
  private async currentFileRow(
    id: string,
    signal: AbortSignal,
  ): Promise<{ version: string; mtime: number } | undefined> {
    const columns = this.config.columns.file;
    const rows = await rowsWithId(this.access, "rq_files", columns, this.config.category, id, signal);
    if (rows.length > 1) throw contractError();
    const row = rows[0];
    if (!row) return undefined;
    const sha256 = row[columns.sha256 ?? "sha256"];
    return {
      version: isSha256Hex(sha256) ? sha256.toLowerCase() : "",
      mtime: parseCloudTime(row[columns.updatedAt ?? "updated_at"]),
    };
  }

  /**
   * Deletes a file only while its row is still the version the caller saw, and a folder only
   * when nothing the listing knows or leaves out lies in it, so that no newer or unknown file
   * is deleted along.
   */
  remove(entry: RemoteEntry, signal: AbortSignal): Promise<void> {
    return this.limited(signal, (limited) => this.removeEntry(entry, limited));
  }

  private async removeEntry(entry: RemoteEntry, signal: AbortSignal): Promise<void> {
    this.access.checkIdentity(signal);
    if (entry.kind === "folder") {
      await this.ensureIndex(signal);
      const holds = [...this.index.keys()].some((path) => path !== entry.path && isAtOrInside(path, entry.path));
      if (holds || this.foreign.has(entry.id) || [...this.ambiguous].some((path) => isAtOrInside(path, entry.path)))
        throw new CorvelaFilesError("foreign");
      await this.deleteEmptyFolder(entry, signal);
      return;
    }
    const row = await this.currentFileRow(entry.id, signal);
    if (!row) {
      this.forget(entry.path, false);
      return;
    }
    if (row.version !== entry.version.toLowerCase() || row.mtime !== entry.mtime)
      throw new CorvelaFilesError("changed");
    await this.deleteEntry(entry, signal);
  }

  // --- Moves, made as copies and deletions ---

  private async moveFileByCopy(source: RemoteEntry, to: string, signal: AbortSignal): Promise<RemoteEntry> {
    const there = this.index.get(to)?.entry;
    if (there && (there.kind !== "file" || there.version !== source.version)) throw new CorvelaFilesError("move");
    const copy = there
      ? copyOf(there)
      : await this.uploadFile(to, await this.downloadFile(source, signal), source.mtime, signal);
    const row = await this.currentFileRow(source.id, signal);
    if (row && (row.version !== source.version.toLowerCase() || row.mtime !== source.mtime)) {
      // The source changed while it was copied: the copy goes, and the mirror looks again.
      await this.deleteEntry(copy, signal);
      throw new CorvelaFilesError("changed");
    }
    if (row) await this.deleteEntry(source, signal);
    return copyOf(copy);
  }

  private checkNotForeign(folder: RemoteEntry): void {
    if (this.foreign.has(folder.id)) throw new CorvelaFilesError("foreign");
    for (const [path, { entry }] of this.index) {
      if (entry.kind === "folder" && isAtOrInside(path, folder.path) && this.foreign.has(entry.id))
        throw new CorvelaFilesError("foreign");
    }
  }

  private async moveFolderByCopy(
    folder: RemoteEntry,
    to: string,
    signal: AbortSignal,
  ): Promise<Map<string, RemoteEntry>> {
    const results = new Map<string, RemoteEntry>();
    for (let attempt = 1; ; attempt++) {
      if (this.index.get(folder.path)?.entry.id !== folder.id) throw new CorvelaFilesError("move");
      this.checkNotForeign(folder);
      const inside = [...this.index.values()]
        .map(({ entry }) => entry)
        .filter((entry) => isAtOrInside(entry.path, folder.path))
        .sort((a, b) => compareDepthThenLocale(a.path, b.path));
      for (const entry of inside) {
        const target = to + entry.path.slice(folder.path.length);
        results.set(
          target,
          entry.kind === "folder"
            ? await this.makeFolder(target, signal)
            : await this.moveFileByCopy(entry, target, signal),
        );
      }
      await this.readListing(signal);
      this.checkNotForeign(folder);
      const left = [...this.index.values()].some(
        ({ entry }) => entry.kind === "file" && isAtOrInside(entry.path, folder.path),
      );
      if (!left) break;
      if (attempt >= folderMoveAttempts) throw new CorvelaFilesError("move");
    }
    // The emptied folders go one by one, deepest first, each only while it holds nothing.
    const emptied = [...this.index.values()]
      .map(({ entry }) => entry)
      .filter((entry) => entry.kind === "folder" && isAtOrInside(entry.path, folder.path))
      .sort((a, b) => compareDepthThenLocale(b.path, a.path));
    for (const entry of emptied) {
      try {
        await this.deleteEmptyFolder(entry, signal);
      } catch (error) {
        if (error instanceof CorvelaFilesError && error.code === "changed") throw new CorvelaFilesError("move");
        throw error;
      }
    }
    return results;
  }

  move(entry: RemoteEntry, to: string, signal: AbortSignal): Promise<RemoteMoveAnswer> {
    return this.limited(signal, (limited) => this.moveEntry(entry, to, limited));
  }

  private async moveEntry(entry: RemoteEntry, to: string, signal: AbortSignal): Promise<RemoteMoveAnswer> {
    this.access.checkIdentity(signal);
    if (entry.kind === "folder" && isAtOrInside(to, entry.path)) throw contractError();
    checkCloudPath(to);
    await this.ensureIndex(signal);
    this.refuseAmbiguous(to);
    const results =
      entry.kind === "folder"
        ? await this.moveFolderByCopy(entry, to, signal)
        : new Map([[to, await this.moveFileByCopy(entry, to, signal)]]);
    const moved = results.get(to) ?? this.index.get(to)?.entry;
    if (!moved) throw contractError();
    return { ...copyOf(moved), relocated: [...results.values()].map(copyOf) };
  }
}

/** Makes the files client of one account; the built-in configuration unless another is given. */
export function createCloudFilesClient(
  account: FilesAccount,
  config: CloudFilesConfig | undefined,
  options: CloudFilesOptions,
): CloudFilesClient {
  return new FilesClient(account, config ?? defaultCloudFilesConfig, options);
}
