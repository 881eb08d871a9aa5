// Records whose local side left the notes folder without the program being told: a rename
// found by its digest becomes a move; anything else is kept in the cloud and not brought back.
import { overlaps } from "./mirrorPaths";
import type { LocalEntry, RemoteEntry } from "./mirrorEntries";
import { mirrorNotices } from "./mirrorNotices";
import { nextQueueId, type MirrorRecord, type MirrorState, type QueueEntry } from "./mirrorState";
import { conditionKey, type KeyedNotice } from "./passMaps";

function touchesRemoveOrMove(queue: readonly QueueEntry[], path: string): boolean {
  return queue.some(
    (entry) =>
      entry.type !== "change" && (overlaps(entry.path, path) || (entry.to !== undefined && overlaps(entry.to, path))),
  );
}

/**
 * Appends the moves of renames made outside the program and the blocked removes of records that
 * vanished; answers the notices to give.
 */
export function queueVanishedRecords(
  state: MirrorState,
  local: ReadonlyMap<string, LocalEntry>,
  cloud: ReadonlyMap<string, RemoteEntry>,
  isProvisional: (path: string) => boolean,
): KeyedNotice[] {
  const vanished: Array<[string, MirrorRecord]> = [];
  for (const [path, record] of state.records) {
    if (local.has(path) || cloud.get(path)?.id !== record.remote.id) continue;
    if (touchesRemoveOrMove(state.queue, path)) continue;
    vanished.push([path, record]);
  }
  const digestCount = new Map<string, number>();
  for (const [, record] of vanished) {
    const digest = record.local.kind === "file" ? record.local.sha256 : undefined;
    if (digest) digestCount.set(digest, (digestCount.get(digest) ?? 0) + 1);
  }

  for (const [path, record] of vanished) {
    const digest = record.local.sha256;
    if (record.local.kind !== "file" || !digest || isProvisional(path) || touchesRemoveOrMove(state.queue, path))
      continue;
    if (digestCount.get(digest) !== 1) continue;
    const candidates = [...local.values()].filter(
      (entry) =>
        entry.kind === "file" &&
        entry.sha256 === digest &&
        !state.records.has(entry.path) &&
        !touchesRemoveOrMove(state.queue, entry.path),
    );
    if (candidates.length !== 1) continue;
    state.queue.push({
      id: nextQueueId(state),
      type: "move",
      path,
      to: candidates[0]!.path,
      directory: false,
      blocked: false,
    });
  }

  const notices: KeyedNotice[] = [];
  for (const [path, record] of vanished) {
    if (isProvisional(path) || touchesRemoveOrMove(state.queue, path)) continue;
    state.queue.push({
      id: nextQueueId(state),
      type: "remove",
      path,
      directory: record.local.kind === "folder",
      blocked: true,
      replaceUnknown: false,
    });
    notices.push({ text: mirrorNotices.vanished, key: conditionKey("vanished", path) });
  }
  return notices;
}
