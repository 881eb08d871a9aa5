// The first steps of a pass as pure functions: the local map from the disk snapshot, the cloud
// map from the listing, and the local differences that become queued changes.
import { isAtOrInside, isMirrorPath } from "./mirrorPaths";
import { sameLocalVersion, storedLocal, storedRemote, type LocalEntry, type RemoteEntry } from "./mirrorEntries";
import { isTooDeep, maxFolderLevel } from "./copyPaths";
import { mirrorNotices, tooDeepNotice } from "./mirrorNotices";
import { enqueueNewChanges, type MirrorState } from "./mirrorState";

/** A notice of a standing condition, given once while the condition lasts. */
export interface KeyedNotice {
  text: string;
  key: string;
}

/** The key of a standing condition: its cause and its path. */
export function conditionKey(cause: string, path: string): string {
  return `${cause}\u0000${path}`;
}

function isKind(value: unknown): value is "file" | "folder" {
  return value === "file" || value === "folder";
}

/** The local map, and the entries set aside because the cloud cannot take their names. */
interface LocalMap {
  local: Map<string, LocalEntry>;
  setAside: string[];
}

/**
 * Checks the snapshot and builds the local map without provisional paths. A broken snapshot
 * (an unknown kind, a time that is not a number, a path listed twice) fails the pass; an entry
 * whose name the cloud cannot take is set aside, with everything below it, and the rest goes on.
 */
export function buildLocalMap(snapshot: readonly LocalEntry[], isProvisional: (path: string) => boolean): LocalMap {
  const local = new Map<string, LocalEntry>();
  const seen = new Set<string>();
  const setAside: string[] = [];
  for (const entry of snapshot) {
    if (
      typeof entry.path !== "string" ||
      entry.path === "" ||
      !Number.isFinite(entry.mtime) ||
      !isKind(entry.kind) ||
      seen.has(entry.path)
    ) {
      throw new Error("invalid local snapshot");
    }
    seen.add(entry.path);
    if (!isMirrorPath(entry.path)) {
      // Below a set-aside folder every path is refused too; one notice for the folder is enough.
      if (!setAside.some((aside) => isAtOrInside(entry.path, aside))) setAside.push(entry.path);
      continue;
    }
    if (isProvisional(entry.path)) continue;
    local.set(entry.path, storedLocal(entry));
  }
  return { local, setAside };
}

/** Queues a change for every local entry that differs from its record and has none queued yet. */
export function queueLocalDifferences(state: MirrorState, local: ReadonlyMap<string, LocalEntry>): void {
  // The queued changes are gathered once: looking each entry up in the queue made a first pass
  // over many new notes quadratic in them.
  const queued = new Set(state.queue.filter((entry) => entry.type === "change").map((entry) => entry.path));
  const differing: string[] = [];
  for (const [path, entry] of local) {
    const record = state.records.get(path);
    if (record && sameLocalVersion(record.local, entry)) continue;
    if (!queued.has(path)) differing.push(path);
  }
  enqueueNewChanges(state, differing);
}

/** The cloud map, the paths the cloud lists more than once, and what to say about the rest. */
interface CloudMap {
  cloud: Map<string, RemoteEntry>;
  ambiguous: Set<string>;
  /** Paths of listed entries the pass leaves out (ill-formed or not accepted): never written over. */
  unlisted: Set<string>;
  notices: KeyedNotice[];
}

function wellFormed(entry: RemoteEntry): boolean {
  return (
    isMirrorPath(entry.path) &&
    Number.isFinite(entry.mtime) &&
    typeof entry.id === "string" &&
    typeof entry.version === "string" &&
    isKind(entry.kind)
  );
}

/** Builds the cloud map from the listing, setting aside what it cannot use. */
export function buildCloudMap(
  listed: readonly RemoteEntry[],
  accepts: (path: string, kind: "file" | "folder") => boolean,
): CloudMap {
  const cloud = new Map<string, RemoteEntry>();
  const ambiguous = new Set<string>();
  const unlisted = new Set<string>();
  const notices: KeyedNotice[] = [];
  for (const entry of listed) {
    if (!wellFormed(entry)) {
      if (isMirrorPath(entry.path)) unlisted.add(entry.path);
      notices.push({ text: mirrorNotices.malformedCloudEntry, key: conditionKey("malformed", String(entry.id)) });
      continue;
    }
    const segments = entry.path.split("/");
    if (isTooDeep(segments, entry.kind)) {
      // Named by the first folder below the deepest level, once for all it holds.
      const aside = segments.slice(0, maxFolderLevel + 1).join("/");
      unlisted.add(entry.path);
      notices.push({ text: tooDeepNotice(aside), key: conditionKey("tooDeep", aside) });
      continue;
    }
    if (!accepts(entry.path, entry.kind)) {
      unlisted.add(entry.path);
      notices.push({ text: mirrorNotices.foreignCloudEntry, key: conditionKey("foreign", entry.path) });
      continue;
    }
    if (ambiguous.has(entry.path)) continue;
    if (cloud.has(entry.path)) {
      cloud.delete(entry.path);
      ambiguous.add(entry.path);
      notices.push({ text: mirrorNotices.sameNameInCloud, key: conditionKey("ambiguous", entry.path) });
      continue;
    }
    cloud.set(entry.path, storedRemote(entry));
  }
  return { cloud, ambiguous, unlisted, notices };
}
