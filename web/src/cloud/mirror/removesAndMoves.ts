// The step of a pass that carries local removes and moves to the cloud. Only what the record
// still knows reaches the cloud: a file whose cloud version changed since, or that the state
// never saw, stays there and comes back to the notes folder, and a folder goes only once nothing
// else is left in it.
import { compareDepthThenLocale, isAtOrInside, overlaps, parentPath, restAfter } from "./mirrorPaths";
import { sameLocalVersion, storedRemote, type RemoteEntry } from "./mirrorEntries";
import { errorCode, mirrorNotices } from "./mirrorNotices";
import type { MirrorRecord, QueueEntry } from "./mirrorState";
import { conditionKey } from "./passMaps";
import { acknowledge, holdsSetAsideBelow, isSetAsideInCloud, makeCloudFolder, retargetChanges } from "./passEffects";
import { atSource } from "./pathDecision";
import { RestartPass, StaleBinding, type PassServices, type PassSets } from "./passRun";

function hold(sets: PassSets, entry: QueueEntry): void {
  sets.held.add(entry.path);
  if (entry.to !== undefined) sets.held.add(entry.to);
}

function finish(run: PassServices, sets: PassSets, entry: QueueEntry): void {
  sets.done.add(entry.path);
  if (entry.to !== undefined) sets.done.add(entry.to);
  run.wantPass();
}

function suppressionNotice(run: PassServices, path: string): void {
  run.notice(mirrorNotices.suppression, conditionKey("suppressed", path));
}

function findById(sets: PassSets, id: string): RemoteEntry | undefined {
  for (const entry of sets.cloud.values()) if (entry.id === id) return entry;
  return undefined;
}

/** The cloud entry a remove or move is about, when it can be named. */
function counterpartOf(
  run: PassServices,
  sets: PassSets,
  entry: QueueEntry,
  record: MirrorRecord | undefined,
): RemoteEntry | undefined {
  if (record) return findById(sets, record.remote.id);
  if (!entry.directory) return undefined;
  const there = sets.cloud.get(entry.path);
  if (there?.kind !== "folder") return undefined;
  for (const [path, inside] of run.state.records) {
    if (path !== entry.path && isAtOrInside(path, entry.path) && sets.cloud.get(path)?.id === inside.remote.id)
      return there;
  }
  return undefined;
}

/** Whether the cloud file is the version the record at that local path knows. */
function matchesRecord(record: MirrorRecord | undefined, file: RemoteEntry): boolean {
  return (
    record !== undefined &&
    record.remote.kind === "file" &&
    record.remote.id === file.id &&
    record.remote.version === file.version
  );
}

function recordsAtSource(run: PassServices, entry: QueueEntry): string[] {
  return [...run.state.records.keys()].filter((path) => atSource(entry, path));
}

/** The entry turns into a suppression: what stays in the cloud is not brought back. */
function keepInCloud(run: PassServices, sets: PassSets, entry: QueueEntry): void {
  if (entry.type === "move") {
    entry.type = "remove";
    delete entry.to;
    delete entry.carried;
  }
  entry.blocked = true;
  entry.replaceUnknown = false;
  delete entry.unconfirmed;
  sets.held.add(entry.path);
  sets.done.add(entry.path);
  run.save();
  suppressionNotice(run, entry.path);
}

/** What stayed of a cloud folder after its emptied folders were removed. */
interface Stayed {
  /** Something stayed, for whatever reason. */
  any: boolean;
  /** Content the listing leaves out (not notes, twins) stayed. */
  setAside: boolean;
  /** Something came into a folder since the listing, so that folder stayed. */
  arrived: boolean;
}

/**
 * Removes the emptied folders of a cloud folder, deepest first, and the folder itself; a folder
 * that still holds anything, listed or not, stays. With a local base, the records of the removed
 * folders go too.
 */
async function removeEmptiedFolders(
  run: PassServices,
  sets: PassSets,
  folder: RemoteEntry,
  localBase: string | null,
): Promise<Stayed> {
  const folders = [...sets.cloud.values()]
    .filter((entry) => entry.kind === "folder" && isAtOrInside(entry.path, folder.path))
    .sort((a, b) => compareDepthThenLocale(b.path, a.path));
  const stayed: Stayed = { any: false, setAside: false, arrived: false };
  for (const candidate of folders) {
    if ([...sets.cloud.keys()].some((path) => path !== candidate.path && isAtOrInside(path, candidate.path))) {
      stayed.any = true;
      continue;
    }
    if (holdsSetAsideBelow(sets, candidate.path)) {
      stayed.any = stayed.setAside = true;
      continue;
    }
    try {
      await run.step(() => run.remote.remove(candidate, run.signal));
    } catch (error) {
      const code = errorCode(error);
      // The cloud holds there what its listing leaves out (files that are not notes), or what
      // came in since the listing, which the next pass looks at.
      if (code !== "foreign" && code !== "changed") throw error;
      stayed.any = true;
      if (code === "foreign") stayed.setAside = true;
      else stayed.arrived = true;
      continue;
    }
    sets.cloud.delete(candidate.path);
    if (localBase !== null) run.state.records.delete(localBase + restAfter(candidate.path, folder.path));
  }
  return stayed;
}

/** Remembers the cloud versions of the recorded files at a removed or moved path. */
function noteDeleted(run: PassServices, entry: QueueEntry): void {
  for (const path of recordsAtSource(run, entry)) {
    const { remote } = run.state.records.get(path)!;
    if (remote.kind !== "file") continue;
    const to = entry.to === undefined ? undefined : entry.to + restAfter(path, entry.path);
    run.state.deleted.set(path, { version: remote.version, at: Date.now(), ...(to !== undefined ? { to } : {}) });
  }
}

async function carryOutRemove(
  run: PassServices,
  sets: PassSets,
  entry: QueueEntry,
  record: MirrorRecord | undefined,
  counterpart: RemoteEntry | undefined,
): Promise<void> {
  const { state } = run;
  // A version this computer never saw is not deleted: it stays, and comes back here.
  let cameBack = false;
  let setAside = false;
  if (counterpart?.kind === "file") {
    if (record && counterpart.version !== record.remote.version) {
      cameBack = true;
    } else {
      await run.step(() => run.remote.remove(counterpart, run.signal));
      sets.cloud.delete(counterpart.path);
    }
  } else if (counterpart) {
    const files = [...sets.cloud.values()].filter(
      (file) => file.kind === "file" && isAtOrInside(file.path, counterpart.path),
    );
    for (const file of files) {
      const localPath = entry.path + restAfter(file.path, counterpart.path);
      if (!matchesRecord(state.records.get(localPath), file)) {
        cameBack = true;
        continue;
      }
      await run.step(() => run.remote.remove(file, run.signal));
      sets.cloud.delete(file.path);
    }
    const stayed = await removeEmptiedFolders(run, sets, counterpart, entry.path);
    if (stayed.arrived) {
      cameBack = true;
      run.wantPass();
    }
    setAside = stayed.setAside && !cameBack;
  }
  if (setAside) {
    // Only what is no note stayed in the cloud: it is kept there and not brought back. Records of
    // what stayed go on describing it; the others went with their cloud entries.
    const listed = new Set([...sets.cloud.values()].map((entry) => entry.id));
    for (const path of recordsAtSource(run, entry))
      if (!listed.has(state.records.get(path)!.remote.id)) state.records.delete(path);
    keepInCloud(run, sets, entry);
    finish(run, sets, entry);
    return;
  }
  noteDeleted(run, entry);
  for (const path of recordsAtSource(run, entry)) state.records.delete(path);
  acknowledge(run, [entry.id]);
  // What stayed is brought back by this very pass, its return told of by the download.
  if (cameBack) run.wantPass();
  else finish(run, sets, entry);
}

/** Whether a cloud entry inside the destination is what an interrupted earlier move left. */
function isLeftover(
  run: PassServices,
  sets: PassSets,
  entry: QueueEntry,
  counterpart: RemoteEntry,
  found: RemoteEntry,
): boolean {
  const rest = restAfter(found.path, entry.to!);
  const source = sets.cloud.get(counterpart.path + rest);
  if (found.kind === "folder") return source === undefined || source.kind === "folder";
  if (source) return source.kind === "file" && source.version === found.version;
  const record = run.state.records.get(entry.path + rest);
  return record?.remote.kind === "file" && record.remote.version === found.version;
}

function checkDestination(run: PassServices, sets: PassSets, entry: QueueEntry, counterpart: RemoteEntry): void {
  const to = entry.to!;
  for (const aside of [...sets.ambiguous, ...sets.unlisted])
    if (isAtOrInside(aside, to)) throw new Error("destination exists");
  for (const found of sets.cloud.values()) {
    if (!isAtOrInside(found.path, to)) continue;
    if (!run.remote.copiesMoves || !isLeftover(run, sets, entry, counterpart, found))
      throw new Error("destination exists");
  }
}

/** Puts what a move answered into the cloud map, in place of what it took from the source. */
function placeMoved(
  sets: PassSets,
  from: string,
  to: string,
  answer: RemoteEntry & { relocated?: RemoteEntry[] },
  directory: boolean,
): boolean {
  const taken = [...sets.cloud.values()].filter((listed) =>
    directory ? isAtOrInside(listed.path, from) : listed.path === from,
  );
  for (const listed of taken) sets.cloud.delete(listed.path);
  if (answer.relocated) {
    for (const made of answer.relocated) if (isAtOrInside(made.path, to)) sets.cloud.set(made.path, storedRemote(made));
    return true;
  }
  for (const listed of taken)
    sets.cloud.set(to + restAfter(listed.path, from), storedRemote(listed, to + restAfter(listed.path, from)));
  sets.cloud.set(to, storedRemote(answer, to));
  return false;
}

/** Moves the records at the source to the destination, each with its cloud side there. */
function moveRecords(
  run: PassServices,
  sets: PassSets,
  entry: QueueEntry,
  relocated: boolean,
  stay: ReadonlySet<string>,
): void {
  const { state } = run;
  const from = entry.path;
  const to = entry.to!;
  const moving = recordsAtSource(run, entry).filter((path) => !stay.has(path));
  const moved: Array<[string, MirrorRecord | undefined]> = [];
  for (const oldPath of moving) {
    const record = state.records.get(oldPath)!;
    const newPath = to + restAfter(oldPath, from);
    let remote: RemoteEntry = { ...record.remote, path: newPath };
    const found = sets.cloud.get(newPath);
    if ((relocated || run.remote.copiesMoves) && found && found.kind === record.remote.kind) {
      if (found.kind === "folder" || found.version === record.remote.version) {
        remote = storedRemote(found, newPath);
      } else {
        // The cloud content changed before the move: the next pass sees the cloud as changed,
        // or, when the local file changed too without a noted version, keeps the two apart.
        const carried = entry.carried?.[restAfter(newPath, to)];
        const local = sets.local.get(newPath);
        const queued = state.queue.some(
          (queuedEntry) =>
            queuedEntry.type === "change" && (queuedEntry.path === oldPath || queuedEntry.path === newPath),
        );
        const localChanged = local !== undefined && (!sameLocalVersion(local, record.local) || queued);
        if (localChanged && carried?.version !== found.version) {
          moved.push([newPath, undefined]);
          state.distinct.set(newPath, found.id);
          continue;
        }
        remote = { ...storedRemote(found, newPath), version: record.remote.version };
      }
    }
    moved.push([newPath, { local: { ...record.local, path: newPath }, remote }]);
  }
  for (const oldPath of moving) state.records.delete(oldPath);
  for (const [newPath, record] of moved) if (record) state.records.set(newPath, record);
}

async function carryOutMove(
  run: PassServices,
  sets: PassSets,
  entry: QueueEntry,
  record: MirrorRecord | undefined,
  counterpart: RemoteEntry | undefined,
): Promise<void> {
  const from = entry.path;
  const to = entry.to!;
  let relocated = false;
  let cameBack = false;
  let setAside = false;
  const stay = new Set<string>();
  if (counterpart && counterpart.path !== to) {
    if (
      counterpart.kind === "file" &&
      record &&
      record.remote.kind === "file" &&
      counterpart.version !== record.remote.version
    ) {
      // A newer cloud version stays where it is and comes back there; the local file goes up at
      // its new path, both in this pass.
      noteDeleted(run, entry);
      run.state.records.delete(from);
      retargetChanges(run.state.queue, from, to, false);
      acknowledge(run, [entry.id]);
      run.wantPass();
      return;
    }
    checkDestination(run, sets, entry, counterpart);
    await makeCloudFolder(run, sets, parentPath(to));
    if (counterpart.kind === "file") {
      const answer = await run.step(() => run.remote.move(counterpart, to, run.signal));
      relocated = placeMoved(sets, counterpart.path, to, answer, false);
    } else {
      await makeCloudFolder(run, sets, to);
      const inside = [...sets.cloud.values()]
        .filter((listed) => listed.path !== counterpart.path && isAtOrInside(listed.path, counterpart.path))
        .sort((a, b) => compareDepthThenLocale(a.path, b.path));
      for (const listed of inside) {
        const rest = restAfter(listed.path, counterpart.path);
        if (listed.kind === "folder") {
          await makeCloudFolder(run, sets, to + rest);
          continue;
        }
        if (!matchesRecord(run.state.records.get(from + rest), listed)) {
          stay.add(from + rest);
          continue;
        }
        const answer = await run.step(() => run.remote.move(listed, to + rest, run.signal));
        relocated = placeMoved(sets, listed.path, to + rest, answer, false) || relocated;
      }
      const stayed = await removeEmptiedFolders(run, sets, counterpart, null);
      cameBack = stay.size > 0 || stayed.arrived;
      setAside = stayed.setAside && !cameBack;
    }
  }
  noteDeleted(run, entry);
  moveRecords(run, sets, entry, relocated, stay);
  retargetChanges(run.state.queue, from, to, entry.directory);
  if (setAside) {
    // What is no note stayed in the cloud under the old path: it is kept there, not brought back.
    keepInCloud(run, sets, entry);
    sets.done.add(to);
    run.wantPass();
    return;
  }
  // Versions this computer never saw stay under the old path and come back there.
  for (const path of stay) run.state.records.delete(path);
  acknowledge(run, [entry.id]);
  if (cameBack) run.wantPass();
  else finish(run, sets, entry);
}

async function carryOut(run: PassServices, sets: PassSets, entry: QueueEntry): Promise<void> {
  const { state } = run;
  const record = state.records.get(entry.path);
  const counterpart = counterpartOf(run, sets, entry, record);
  if (!record && !entry.directory) {
    const there = sets.cloud.get(entry.path);
    if (there?.kind === "file" && state.distinct.get(entry.path) === there.id) {
      // The local file was another note than the cloud's of that name: the cloud is not touched.
      state.distinct.delete(entry.path);
      if (entry.type === "move") retargetChanges(state.queue, entry.path, entry.to!, false);
      acknowledge(run, [entry.id]);
      return;
    }
  }
  const cloudAtSource =
    [...sets.cloud.keys()].some((path) => atSource(entry, path)) || isSetAsideInCloud(sets, entry.path);
  if (!counterpart && recordsAtSource(run, entry).length === 0 && !cloudAtSource) {
    // Neither side ever had anything there: a move is the upload of its destination.
    if (entry.type === "move") retargetChanges(state.queue, entry.path, entry.to!, entry.directory);
    acknowledge(run, [entry.id]);
    return;
  }
  if (!counterpart && (!record || cloudAtSource)) {
    entry.blocked = true;
    if (!entry.directory) entry.unconfirmed = true;
    if (entry.type === "move") retargetChanges(state.queue, entry.path, entry.to!, entry.directory);
    hold(sets, entry);
    run.save();
    suppressionNotice(run, entry.path);
    return;
  }
  if (entry.type === "remove") await carryOutRemove(run, sets, entry, record, counterpart);
  else await carryOutMove(run, sets, entry, record, counterpart);
}

/** Carries out the queued removes and moves, in queue order, as the queue stood at the start. */
export async function carryOutRemovesAndMoves(run: PassServices, sets: PassSets): Promise<void> {
  const entries = run.state.queue.filter((entry) => entry.type !== "change");
  for (const entry of entries) {
    run.checkLive();
    // A local operation meanwhile may have replaced the entry.
    if (!run.state.queue.includes(entry)) continue;
    if (run.isProvisional(entry.path) || (entry.to !== undefined && run.isProvisional(entry.to))) continue;
    const touchesHeld = [...sets.held].some(
      (held) => overlaps(held, entry.path) || (entry.to !== undefined && overlaps(held, entry.to)),
    );
    if (touchesHeld) {
      hold(sets, entry);
      continue;
    }
    if (entry.blocked) {
      hold(sets, entry);
      suppressionNotice(run, entry.path);
      continue;
    }
    try {
      await carryOut(run, sets, entry);
    } catch (error) {
      if (error instanceof StaleBinding || error instanceof RestartPass) throw error;
      run.checkLive();
      hold(sets, entry);
      // The cloud file changed between the listing and the call: the next pass looks again.
      if (errorCode(error) === "changed") run.wantPass();
      else run.failure(error, entry.path);
    }
  }
}
