// The mirror's memory of one account and notes folder: what both sides were at the last
// reconciliation of each path, the local operations still owed to the cloud, and the same-named
// notes that are kept apart. Plain data; nothing here touches the disk or the network.
import { isAtOrInside, isMirrorPath } from "./mirrorPaths";
import { storedLocal, storedRemote, type LocalEntry, type RemoteEntry } from "./mirrorEntries";

/** Both sides of a path at its last reconciliation. */
export interface MirrorRecord {
  local: LocalEntry;
  remote: RemoteEntry;
}

/** A cloud version noted for a file of a move before the move was sent. */
interface CarriedVersion {
  version: string;
  mtime: number;
}

/** One pending local operation. */
export interface QueueEntry {
  id: number;
  type: "change" | "remove" | "move";
  /** The path concerned; for a move, its source. */
  path: string;
  /** A move's destination; never at or inside `path`. */
  to?: string;
  /** The path is (or was) a folder. */
  directory: boolean;
  /** A suppression: the entry is held and not carried out. */
  blocked: boolean;
  /** Blocked because the cloud counterpart could not be identified; released when it can. */
  unconfirmed?: true;
  /** A change whose local file may replace a cloud file the state knows nothing of. */
  replaceUnknown?: boolean;
  /** A move's noted cloud versions, by the rest of the path after the moved path. */
  carried?: Record<string, CarriedVersion>;
}

/** A note this computer deleted or moved away, as the cloud held it then. */
interface DeletedNote {
  /** The cloud version the deletion or move was about. */
  version: string;
  /** When it was noted (milliseconds since 1970). */
  at: number;
  /** For a move: where the local note went. */
  to?: string;
}

/** The whole memory of one binding. */
export interface MirrorState {
  version: 1;
  /** The last id given to a queue entry. */
  serial: number;
  records: Map<string, MirrorRecord>;
  queue: QueueEntry[];
  /** Paths whose cloud file (by id) is a different note from the local file of that name. */
  distinct: Map<string, string>;
  /**
   * Notes removed or moved here whose cloud file was not deleted because it had changed since,
   * or that another computer may bring back: so that their return can be told of.
   */
  deleted: Map<string, DeletedNote>;
}

/** A state with nothing in it. */
export function emptyMirrorState(): MirrorState {
  return { version: 1, serial: 0, records: new Map(), queue: [], distinct: new Map(), deleted: new Map() };
}

const invalidMetadata = "invalid metadata";
const invalidQueue = "invalid queue";

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

function isKind(value: unknown): value is "file" | "folder" {
  return value === "file" || value === "folder";
}

function readRecord(key: string, value: unknown): MirrorRecord {
  if (!isObject(value) || !isObject(value.local) || !isObject(value.remote)) throw new Error(invalidMetadata);
  const { local, remote } = value;
  if (local.path !== key || remote.path !== key || !isKind(local.kind) || !isKind(remote.kind))
    throw new Error(invalidMetadata);
  if (typeof remote.id !== "string" || typeof remote.version !== "string") throw new Error(invalidMetadata);
  if (!isFiniteNumber(local.mtime) || !isFiniteNumber(remote.mtime)) throw new Error(invalidMetadata);
  const entry: LocalEntry = { path: key, kind: local.kind, mtime: local.mtime };
  if (typeof local.size === "number") entry.size = local.size;
  if (typeof local.sha256 === "string") entry.sha256 = local.sha256;
  return {
    local: storedLocal(entry),
    remote: storedRemote({ id: remote.id, path: key, kind: remote.kind, mtime: remote.mtime, version: remote.version }),
  };
}

function readCarried(value: unknown): Record<string, CarriedVersion> {
  if (!isObject(value)) throw new Error(invalidQueue);
  const carried: Record<string, CarriedVersion> = {};
  for (const [rest, noted] of Object.entries(value)) {
    if (rest !== "" && !rest.startsWith("/")) throw new Error(invalidQueue);
    if (!isObject(noted) || typeof noted.version !== "string" || !isFiniteNumber(noted.mtime))
      throw new Error(invalidQueue);
    Object.defineProperty(carried, rest, {
      value: { version: noted.version, mtime: noted.mtime },
      enumerable: true,
      writable: true,
      configurable: true,
    });
  }
  return carried;
}

function readQueueEntry(value: unknown): QueueEntry {
  if (!isObject(value) || !Number.isSafeInteger(value.id) || !isMirrorPath(value.path)) throw new Error(invalidQueue);
  const { type, path } = value;
  if (type !== "change" && type !== "remove" && type !== "move") throw new Error(invalidQueue);
  const entry: QueueEntry = {
    id: value.id as number,
    type,
    path,
    directory: value.directory === true,
    blocked: value.blocked === true,
  };
  if (type === "move") {
    if (!isMirrorPath(value.to) || isAtOrInside(value.to, path)) throw new Error(invalidQueue);
    entry.to = value.to;
    if (value.carried !== undefined) entry.carried = readCarried(value.carried);
  } else {
    entry.replaceUnknown = type === "change" && value.replaceUnknown === true;
  }
  if (entry.blocked && value.unconfirmed === true) entry.unconfirmed = true;
  return entry;
}

/**
 * Reads a stored state. An absent or empty text is the empty state; a JSON syntax error is
 * thrown as it comes; a value that fails the checks throws "invalid metadata" or "invalid queue".
 */
export function parseMirrorState(text: string | null | undefined): MirrorState {
  if (text === null || text === undefined || text === "") return emptyMirrorState();
  const value: unknown = JSON.parse(text);
  if (!isObject(value) || value.version !== 1 || !Array.isArray(value.queue) || !isObject(value.records)) {
    throw new Error(invalidMetadata);
  }
  const state = emptyMirrorState();
  for (const [key, record] of Object.entries(value.records)) {
    if (!isMirrorPath(key)) throw new Error(invalidMetadata);
    state.records.set(key, readRecord(key, record));
  }
  state.queue = value.queue.map(readQueueEntry);
  // The stored serial is not trusted: ids only have to stay unique within the queue.
  state.serial =
    state.queue.length === 0 ? 0 : state.queue.reduce((largest, entry) => Math.max(largest, entry.id), -Infinity);
  if (isObject(value.distinct)) {
    for (const [key, id] of Object.entries(value.distinct)) {
      if (isMirrorPath(key) && typeof id === "string") state.distinct.set(key, id);
    }
  }
  // Like `distinct`, only a reminder: what cannot be read is dropped without failing the state.
  if (isObject(value.deleted)) {
    for (const [key, note] of Object.entries(value.deleted)) {
      if (!isMirrorPath(key) || !isObject(note) || typeof note.version !== "string" || !isFiniteNumber(note.at))
        continue;
      state.deleted.set(key, { version: note.version, at: note.at, ...(isMirrorPath(note.to) ? { to: note.to } : {}) });
    }
  }
  return state;
}

/** The JSON text of a state, with every field. */
export function serializeMirrorState(state: MirrorState): string {
  return JSON.stringify({
    version: state.version,
    serial: state.serial,
    records: Object.fromEntries(state.records),
    queue: state.queue,
    distinct: Object.fromEntries(state.distinct),
    deleted: Object.fromEntries(state.deleted),
  });
}

/** The next queue id. */
export function nextQueueId(state: MirrorState): number {
  state.serial += 1;
  return state.serial;
}

/**
 * Queues a change of the path as the newest entry, replacing every change queued for it; the
 * new change keeps `replaceUnknown` when any of those had it.
 */
export function enqueueChange(state: MirrorState, path: string, replaceUnknown = false): QueueEntry {
  const keep =
    replaceUnknown ||
    state.queue.some((entry) => entry.type === "change" && entry.path === path && entry.replaceUnknown);
  state.queue = state.queue.filter((entry) => !(entry.type === "change" && entry.path === path));
  const change: QueueEntry = {
    id: nextQueueId(state),
    type: "change",
    path,
    directory: false,
    blocked: false,
    replaceUnknown: keep,
  };
  state.queue.push(change);
  return change;
}

/**
 * Lifts the suppressions of a path: blocked entries at exactly that path go, and a blocked move
 * to it becomes a blocked remove of its source under the same id.
 */
export function clearSuppression(state: MirrorState, path: string): void {
  const kept: QueueEntry[] = [];
  for (const entry of state.queue) {
    if (entry.blocked && entry.path === path) continue;
    if (entry.blocked && entry.type === "move" && entry.to === path) {
      kept.push({
        id: entry.id,
        type: "remove",
        path: entry.path,
        directory: entry.directory,
        blocked: true,
        replaceUnknown: false,
      });
      continue;
    }
    kept.push(entry);
  }
  state.queue = kept;
}

/**
 * Queues a change for each of these paths, none of which has a change queued: one walk of the
 * paths instead of one of the queue for each, which a first pass over many notes needs.
 */
export function enqueueNewChanges(state: MirrorState, paths: Iterable<string>): void {
  for (const path of paths)
    state.queue.push({
      id: nextQueueId(state),
      type: "change",
      path,
      directory: false,
      blocked: false,
      replaceUnknown: false,
    });
}

/** Removes the queue entries with these ids. */
export function acknowledgeEntries(state: MirrorState, ids: Iterable<number>): void {
  const gone = new Set(ids);
  if (gone.size === 0) return;
  if (gone.size > 4) {
    state.queue = state.queue.filter((entry) => !gone.has(entry.id));
    return;
  }
  // A pass acknowledges a path's one or two changes at a time: taking them out where they stand
  // keeps a pass over many queued notes from copying the whole queue for each.
  for (const id of gone) {
    const at = state.queue.findIndex((entry) => entry.id === id);
    if (at >= 0) state.queue.splice(at, 1);
  }
}
