// Small steps several parts of a pass share: making cloud folders, taking a fresh look at one
// local path, and editing the queue the way the pass does.
import { isAtOrInside, parentPath } from "./mirrorPaths";
import { storedRemote, type LocalEntry, type RemoteEntry } from "./mirrorEntries";
import { acknowledgeEntries, type QueueEntry } from "./mirrorState";
import type { PassServices, PassSets } from "./passRun";

/** Whether the cloud listed the path in a form the pass left out (twice, ill-formed, foreign). */
export function isSetAsideInCloud(sets: PassSets, path: string): boolean {
  for (const aside of [...sets.ambiguous, ...sets.unlisted]) if (isAtOrInside(path, aside)) return true;
  return false;
}

/** Whether the cloud listed something left out strictly below the path. */
export function holdsSetAsideBelow(sets: PassSets, path: string): boolean {
  for (const aside of [...sets.ambiguous, ...sets.unlisted])
    if (aside !== path && isAtOrInside(aside, path)) return true;
  return false;
}

/** Makes the cloud folder at the path, its parents first; nothing for the notes root itself. */
export async function makeCloudFolder(
  run: PassServices,
  sets: PassSets,
  path: string,
): Promise<RemoteEntry | undefined> {
  if (path === "") return undefined;
  if (sets.ambiguous.has(path) || sets.unlisted.has(path)) throw new Error("ambiguous folder");
  const existing = sets.cloud.get(path);
  if (existing) {
    if (existing.kind !== "folder") throw new Error("file blocks folder");
    return existing;
  }
  await makeCloudFolder(run, sets, parentPath(path));
  run.checkLive();
  const made = storedRemote(await run.step(() => run.remote.mkdir(path, run.signal)), path);
  sets.cloud.set(path, made);
  return made;
}

/** A fresh description of one local path. */
export async function freshLocalEntry(run: PassServices, path: string): Promise<LocalEntry | undefined> {
  const { disk } = run;
  if (disk.entry) return run.step(() => disk.entry!(path));
  const snapshot = await run.step(() => disk.snapshot());
  return snapshot.find((entry) => entry.path === path);
}

/** The ids of the changes queued at exactly the path. */
export function changeIdsAt(queue: readonly QueueEntry[], path: string): number[] {
  return queue.filter((entry) => entry.type === "change" && entry.path === path).map((entry) => entry.id);
}

/** Removes entries from the queue and saves. */
export function acknowledge(run: PassServices, ids: Iterable<number>): void {
  acknowledgeEntries(run.state, ids);
  run.save();
}

/**
 * Changes queued at a moved path (at or inside it, for a folder) follow it to the destination.
 */
export function retargetChanges(queue: QueueEntry[], from: string, to: string, directory: boolean): void {
  for (const entry of queue) {
    if (entry.type !== "change") continue;
    if (directory ? isAtOrInside(entry.path, from) : entry.path === from)
      entry.path = to + entry.path.slice(from.length);
  }
}
