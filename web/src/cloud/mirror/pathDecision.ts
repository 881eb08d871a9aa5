// What the path-by-path step of a pass does with one path, decided from the two sides, the
// record and the queue alone. The pass carries the decision out.
import { isAtOrInside } from "./mirrorPaths";
import { sameLocalVersion, type LocalEntry, type RemoteEntry } from "./mirrorEntries";
import type { MirrorRecord, QueueEntry } from "./mirrorState";

/** Whether a queue entry lies at a path: at or inside its `path` for a folder, equal otherwise. */
export function atSource(entry: QueueEntry, path: string): boolean {
  return entry.directory ? isAtOrInside(path, entry.path) : path === entry.path;
}

/** Whether a move's destination lies at a path, the same way. */
function atDestination(entry: QueueEntry, path: string): boolean {
  if (entry.to === undefined) return false;
  return entry.directory ? isAtOrInside(path, entry.to) : path === entry.to;
}

/** What the step needs to know besides the path's own sides. */
interface PassedOverContext {
  queue: readonly QueueEntry[];
  done: ReadonlySet<string>;
  ambiguous: ReadonlySet<string>;
  inLocalMap: boolean;
}

/** Whether the step leaves the path alone in this pass, its changes staying queued. */
export function isPassedOver(path: string, context: PassedOverContext): boolean {
  for (const done of context.done) if (isAtOrInside(path, done)) return true;
  for (const ambiguous of context.ambiguous) if (isAtOrInside(path, ambiguous)) return true;
  return context.queue.some((entry) => {
    if (entry.type === "change") return false;
    if (!entry.blocked && atSource(entry, path)) return true;
    if (entry.type === "move" && atDestination(entry, path)) return true;
    // A suppressed note is not brought back.
    return !context.inLocalMap && entry.blocked && atSource(entry, path);
  });
}

/** What the step does with one path. */
export type PathAction =
  | { kind: "folderFileClash" }
  | { kind: "folders"; makeCloud: boolean; makeLocal: boolean }
  | { kind: "nothing" }
  | { kind: "sameContent" }
  | { kind: "distinct" }
  /** The cloud version comes to the notes folder; `conflict`: the local one changed too and is kept as a copy. */
  | { kind: "download"; conflict: boolean }
  /** The local version goes to the cloud; `conflict`: the cloud one changed too and is kept as a copy. */
  | { kind: "upload"; replace: boolean; conflict: boolean; bothChangedSinceRecord: boolean };

/** The sides of one path. */
export interface PathSides {
  local?: LocalEntry;
  remote?: RemoteEntry;
  record?: MirrorRecord;
  /** Changes are queued at the path. */
  changed: boolean;
  /** A change queued at the path may replace a cloud file without a record. */
  replaceUnknown: boolean;
}

/** Decides one path. A later cloud time wins a conflict; a tie keeps the local file. */
export function decidePath({ local, remote, record, changed, replaceUnknown }: PathSides): PathAction {
  if (local?.kind === "folder" || remote?.kind === "folder") {
    if (local?.kind === "file" || remote?.kind === "file") return { kind: "folderFileClash" };
    return { kind: "folders", makeCloud: !remote, makeLocal: !local };
  }
  const localChanged =
    local !== undefined && (record === undefined || !sameLocalVersion(local, record.local) || changed);
  const cloudChanged =
    remote !== undefined &&
    (record === undefined || remote.version !== record.remote.version || remote.id !== record.remote.id);
  if (local && remote) {
    if (!localChanged && !cloudChanged) return { kind: "nothing" };
    if (local.sha256 !== undefined && local.sha256 === remote.version) return { kind: "sameContent" };
    if (!record && !replaceUnknown) return { kind: "distinct" };
  }
  if (remote && (!local || (cloudChanged && (!localChanged || remote.mtime > local.mtime)))) {
    return { kind: "download", conflict: local !== undefined && localChanged && cloudChanged };
  }
  if (local && (localChanged || !remote)) {
    const conflict = remote !== undefined && localChanged && cloudChanged;
    return {
      kind: "upload",
      replace: remote !== undefined,
      conflict,
      bothChangedSinceRecord: conflict && record !== undefined,
    };
  }
  return { kind: "nothing" };
}
