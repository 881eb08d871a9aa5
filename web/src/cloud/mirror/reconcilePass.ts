// One reconciliation pass: the local snapshot and its differences, the cloud listing, notes that
// left the folder without an event, the queued removes and moves, every path once, and the
// closing that releases what can now be confirmed.
import { mirrorNotices } from "./mirrorNotices";
import { acknowledgeEntries } from "./mirrorState";
import { buildCloudMap, buildLocalMap, conditionKey, queueLocalDifferences } from "./passMaps";
import { reconcilePaths } from "./pathByPath";
import type { PassServices, PassSets } from "./passRun";
import { carryOutRemovesAndMoves } from "./removesAndMoves";
import { queueVanishedRecords } from "./vanishedRecords";

/** How long a deleted note is remembered, so that its return from another computer can be told of. */
const deletedNoteMemoryMs = 30 * 24 * 60 * 60 * 1000;

/** Releases suppressions that can now be confirmed and drops what no longer applies. */
function closePass(run: PassServices, sets: PassSets): void {
  const { state } = run;
  for (const entry of state.queue) {
    if (!entry.unconfirmed) continue;
    const record = state.records.get(entry.path);
    const listed = sets.cloud.get(entry.path);
    const named = record
      ? record.remote.kind === "file" && listed?.id === record.remote.id
      : listed !== undefined && listed.id === state.distinct.get(entry.path);
    if (!named) continue;
    entry.blocked = false;
    delete entry.unconfirmed;
    run.wantPass();
  }
  for (const [path, id] of [...state.distinct]) {
    if (state.records.has(path) || sets.cloud.get(path)?.id !== id) state.distinct.delete(path);
  }
  // A deleted note is remembered until something stands at its path again, for a while at most.
  const oldest = Date.now() - deletedNoteMemoryMs;
  for (const [path, deleted] of [...state.deleted]) {
    if (sets.local.has(path) || state.records.has(path) || deleted.at < oldest) state.deleted.delete(path);
  }
  const gone = state.queue.filter(
    (entry) => entry.type === "change" && !sets.local.has(entry.path) && !sets.cloud.has(entry.path),
  );
  acknowledgeEntries(
    state,
    gone.map((entry) => entry.id),
  );
  run.saveNow();
  if (run.durable() && state.queue.every((entry) => entry.type === "change" && sets.emptyChanges.has(entry.id)))
    run.clearLastNotice();
}

/** Runs one pass on the binding's state. */
export async function runReconciliationPass(run: PassServices): Promise<void> {
  const { state, disk, remote } = run;
  const snapshot = await run.step(() => disk.snapshot());
  const { local, setAside } = buildLocalMap(snapshot, (path) => run.isProvisional(path));
  for (const path of setAside) run.notice(mirrorNotices.invalidName, conditionKey("invalidName", path));
  queueLocalDifferences(state, local);
  run.save();

  const listed = await run.step(() => remote.list(run.signal));
  // A state with records was mirrored into a folder that the listing no longer finds: one missing
  // answer must not make the mirror start another one, which would take its place for good.
  if ((remote.hasRoot?.() ?? true) || state.records.size === 0) run.rootFound();
  else if (!run.rootMissing()) return;
  const { cloud, ambiguous, unlisted, notices } = buildCloudMap(
    listed,
    (path, kind) => disk.accepts?.(path, kind) ?? true,
  );
  for (const notice of notices) run.notice(notice.text, notice.key);

  for (const notice of queueVanishedRecords(state, local, cloud, (path) => run.isProvisional(path)))
    run.notice(notice.text, notice.key);
  run.save();

  const sets: PassSets = {
    local,
    cloud,
    ambiguous,
    unlisted,
    held: new Set(),
    done: new Set(),
    emptyChanges: new Set(),
  };
  await carryOutRemovesAndMoves(run, sets);
  await reconcilePaths(run, sets);
  closePass(run, sets);
}
