// The step of a pass that takes every path once: folders are made where missing, equal content
// is recorded without a transfer, same-named strangers are kept apart, and files go whichever
// way is newer. When both sides changed, the losing version is kept as a copy beside the note.
import { compareDepthThenLocale, isAtOrInside, parentPath } from "./mirrorPaths";
import {
  isSha256Hex,
  sameLocalVersion,
  storedLocal,
  storedRemote,
  type LocalEntry,
  type RemoteEntry,
} from "./mirrorEntries";
import { FileTooLargeError, sha256Hex } from "./diskAdapter";
import { conflictCopyPaths, versionLabel } from "./conflictCopies";
import {
  bothKeptNotice,
  deletedNoteBackNotice,
  emptiedNoteNotice,
  endsPass,
  errorCode,
  errorStatus,
  mirrorNotices,
  movedNoteBackNotice,
  otherNoteNotice,
} from "./mirrorNotices";
import type { RemoteWriteAnswer } from "./mirrorSides";
import { enqueueChange, type MirrorRecord } from "./mirrorState";
import { conditionKey } from "./passMaps";
import { acknowledge, changeIdsAt, freshLocalEntry, isSetAsideInCloud, makeCloudFolder } from "./passEffects";
import { decidePath, isPassedOver, type PathAction } from "./pathDecision";
import { RestartPass, StaleBinding, type PassServices, type PassSets } from "./passRun";

/** How many taken names a conflict copy tries before it gives up for this pass. */
const copyAttempts = 5;

interface PathWork {
  path: string;
  local: LocalEntry | undefined;
  remote: RemoteEntry | undefined;
  record: MirrorRecord | undefined;
  changes: number[];
}

/** Whether a local file beside the path already holds exactly that content. */
function keptBeside(sets: PassSets, path: string, digest: string): string | undefined {
  const folder = parentPath(path);
  for (const entry of sets.local.values()) {
    if (entry.path !== path && entry.kind === "file" && entry.sha256 === digest && parentPath(entry.path) === folder)
      return entry.path;
  }
  return undefined;
}

/** Writes a copy beside the note under the first free conflict name; answers its path. */
async function writeCopy(
  run: PassServices,
  sets: PassSets,
  path: string,
  bytes: Uint8Array,
  mtime: number,
  label: string,
): Promise<string> {
  let attempts = 0;
  for (const candidate of conflictCopyPaths(path, label)) {
    if (
      sets.local.has(candidate) ||
      sets.cloud.has(candidate) ||
      run.state.records.has(candidate) ||
      isSetAsideInCloud(sets, candidate)
    )
      continue;
    if (++attempts > copyAttempts) break;
    if (await run.step(() => run.disk.write(candidate, bytes, mtime, undefined))) {
      // The copy is a note like any other: the next pass finds it and sends it up.
      run.wantPass();
      return candidate;
    }
  }
  throw new Error("conflict copy not written");
}

/**
 * Keeps the local version before the cloud's is written over it: the copy's path, undefined when
 * nothing is lost, or "changed" when the file is no longer the one listed.
 */
async function keepLocalVersion(
  run: PassServices,
  sets: PassSets,
  work: PathWork,
  local: LocalEntry,
): Promise<string | undefined> {
  if (local.size === 0) return undefined;
  // Above the size cap the file cannot be read to keep it: it is not written over either.
  if (local.sha256 === undefined) throw new FileTooLargeError();
  const beside = keptBeside(sets, work.path, local.sha256);
  if (beside) return beside;
  const bytes = await run.step(() => run.disk.read(work.path));
  if ((await sha256Hex(bytes)) !== local.sha256) return "changed";
  return writeCopy(run, sets, work.path, bytes, local.mtime, versionLabel(local.mtime));
}

/** Keeps the cloud version before the local one replaces it; undefined when nothing is lost. */
async function keepCloudVersion(
  run: PassServices,
  sets: PassSets,
  work: PathWork,
  remote: RemoteEntry,
): Promise<string | undefined> {
  const beside = keptBeside(sets, work.path, remote.version);
  if (beside) return beside;
  const bytes = await run.step(() => run.remote.download(remote, run.signal));
  if (bytes.length === 0) return undefined;
  return writeCopy(run, sets, work.path, bytes, remote.mtime, versionLabel(remote.mtime));
}

function queuedMeanwhile(run: PassServices, work: PathWork): boolean {
  return run.state.queue.some((entry) => {
    if (entry.type === "change") return entry.path === work.path && !work.changes.includes(entry.id);
    if (entry.blocked) return false;
    return (
      isAtOrInside(work.path, entry.path) ||
      (entry.type === "move" && entry.to !== undefined && isAtOrInside(work.path, entry.to))
    );
  });
}

/**
 * Whether the local version must be kept before the cloud's is written over it: when both
 * changed, and when the cloud file is not the one the record knows but another put in its
 * place, so that it says nothing of the local version being an earlier one.
 */
function keepsLocal(work: PathWork, remote: RemoteEntry, conflict: boolean): boolean {
  if (!work.local) return false;
  if (conflict) return true;
  return work.record !== undefined && work.record.remote.id !== remote.id && work.local.sha256 !== remote.version;
}

/** The notice of a note removed or moved here that the cloud brings back changed, if it is one. */
function cameBackNotice(run: PassServices, path: string, remote: RemoteEntry): string | undefined {
  const deleted = run.state.deleted.get(path);
  if (!deleted) return undefined;
  run.state.deleted.delete(path);
  // The very version deleted here, which another computer still had, comes back without a word.
  if (deleted.version === remote.version) return undefined;
  return deleted.to === undefined ? deletedNoteBackNotice(path) : movedNoteBackNotice(path, deleted.to);
}

async function download(
  run: PassServices,
  sets: PassSets,
  work: PathWork,
  remote: RemoteEntry,
  conflict: boolean,
): Promise<void> {
  const { path, local } = work;
  if (run.tooLargeDownloads.get(path) === remote.version) {
    // Refused once already: fetching it again at every pass would only refuse it again.
    run.notice(mirrorNotices.tooLarge, conditionKey(`failure:${mirrorNotices.tooLarge}`, path));
    return;
  }
  let bytes: Uint8Array;
  try {
    bytes = await run.step(() => run.remote.download(remote, run.signal));
  } catch (error) {
    if (errorStatus(error) === 413) run.tooLargeDownloads.set(path, remote.version);
    throw error;
  }
  if (queuedMeanwhile(run, work)) {
    run.wantPass();
    return;
  }
  if (parentPath(path) !== "") await run.step(() => run.disk.ensureFolder(parentPath(path)));
  let copy: string | undefined;
  const keepLocal = keepsLocal(work, remote, conflict);
  if (keepLocal && local) {
    if (run.disk.writable && !run.disk.writable(path)) {
      // Unsaved edits hold the note: nothing is written, and the path is looked at again later.
      enqueueChange(run.state, path);
      run.save();
      return;
    }
    const kept = await keepLocalVersion(run, sets, work, local);
    if (kept === "changed") {
      run.wantPass();
      return;
    }
    copy = kept;
  }
  if (!(await run.step(() => run.disk.write(path, bytes, remote.mtime, local)))) {
    enqueueChange(run.state, path);
    run.save();
    return;
  }
  const fresh = await freshLocalEntry(run, path);
  if (fresh) {
    sets.local.set(path, storedLocal(fresh));
    let written = storedLocal(fresh);
    if (fresh.sha256 !== undefined && fresh.sha256 !== remote.version) {
      // Changed again right after the write: the record keeps what was written.
      written = isSha256Hex(remote.version)
        ? { path, kind: "file", mtime: remote.mtime, size: bytes.length, sha256: remote.version }
        : { ...written, mtime: remote.mtime };
      enqueueChange(run.state, path);
      run.wantPass();
    }
    run.state.records.set(path, { local: written, remote });
  }
  if (keepLocal && local) {
    if (copy) run.notice(bothKeptNotice(copy));
    else if (conflict) run.notice(mirrorNotices.conflict);
  }
  const back = local ? undefined : cameBackNotice(run, path, remote);
  if (back) run.notice(back);
  acknowledge(run, work.changes);
}

async function upload(
  run: PassServices,
  sets: PassSets,
  work: PathWork,
  local: LocalEntry,
  action: Extract<PathAction, { kind: "upload" }>,
): Promise<void> {
  const { path, remote } = work;
  const bytes = await run.step(() => run.disk.read(path));
  const fresh = await freshLocalEntry(run, path);
  if (!fresh || !sameLocalVersion(fresh, local)) {
    run.wantPass();
    return;
  }
  await makeCloudFolder(run, sets, parentPath(path));
  // An empty note never reaches the cloud (the cloud refuses it), so its loser needs no copy.
  const copy =
    action.conflict && remote && bytes.length > 0 ? await keepCloudVersion(run, sets, work, remote) : undefined;
  // The base of a replacement is the cloud version this pass saw: the record's, or the one just
  // kept as a copy. The remote refuses to write over any other.
  let answer = remote
    ? await run.step(() => run.remote.replace(remote, bytes, local.mtime, run.signal))
    : await run.step(() => run.remote.upload(path, bytes, local.mtime, run.signal));
  if (remote && answer.conflict === true) {
    const anew = await sendAnew(run, path, storedRemote(answer, path), bytes, local.mtime);
    if (!anew) {
      run.wantPass();
      return;
    }
    answer = { ...anew, conflict: true };
  }
  const stored = storedRemote(answer, path);
  sets.cloud.set(path, stored);
  run.state.records.set(path, { local, remote: stored });
  if (copy) run.notice(bothKeptNotice(copy));
  else if (answer.conflict === true || action.bothChangedSinceRecord) run.notice(mirrorNotices.conflict);
  acknowledge(run, work.changes);
}

/**
 * The service wrote this version over one sent in the moment after the pass last looked at the
 * file (it cannot compare and swap). The computer that sent that one still holds it, and would
 * take this version over it as a plain change of the file it sent; sent anew under another id,
 * this version makes that computer keep its own as a copy first. Answers the new file, or nothing
 * when the cloud file changed again meanwhile (the next pass takes it from a fresh listing).
 */
async function sendAnew(
  run: PassServices,
  path: string,
  replaced: RemoteEntry,
  bytes: Uint8Array,
  mtime: number,
): Promise<RemoteWriteAnswer | undefined> {
  // Until the file stands anew, the note has no record: a pass that ends here finds it local
  // and either sends it or meets its own content in the cloud.
  run.state.records.delete(path);
  run.saveNow();
  try {
    await run.step(() => run.remote.remove(replaced, run.signal));
  } catch (error) {
    if (errorCode(error) === "changed") return undefined;
    throw error;
  }
  return run.step(() => run.remote.upload(path, bytes, mtime, run.signal));
}

async function reconcile(run: PassServices, sets: PassSets, work: PathWork): Promise<void> {
  const { path, local, remote } = work;
  const action = decidePath({
    local,
    remote,
    record: work.record,
    changed: work.changes.length > 0,
    replaceUnknown: run.state.queue.some(
      (entry) => entry.type === "change" && entry.path === path && entry.replaceUnknown,
    ),
  });
  switch (action.kind) {
    case "folderFileClash":
      run.notice(mirrorNotices.folderFileClash, conditionKey("clash", path));
      return;
    case "folders": {
      const cloudFolder = action.makeCloud ? await makeCloudFolder(run, sets, path) : remote;
      if (action.makeLocal) await run.step(() => run.disk.ensureFolder(path));
      if (!cloudFolder) return;
      run.state.records.set(path, {
        local: local ?? { path, kind: "folder", mtime: cloudFolder.mtime },
        remote: cloudFolder,
      });
      acknowledge(run, work.changes);
      return;
    }
    case "nothing":
      return;
    case "sameContent":
      run.state.records.set(path, { local: local!, remote: remote! });
      acknowledge(run, work.changes);
      return;
    case "distinct":
      run.state.distinct.set(path, remote!.id);
      run.notice(otherNoteNotice(path), conditionKey("distinct", path));
      return;
    case "download":
      return download(run, sets, work, remote!, action.conflict);
    case "upload":
      return upload(run, sets, work, local!, action);
  }
}

/** Takes every path of both maps once: shallower paths first, then in locale order. */
export async function reconcilePaths(run: PassServices, sets: PassSets): Promise<void> {
  const paths = [...new Set([...sets.local.keys(), ...sets.cloud.keys()])].sort(compareDepthThenLocale);
  for (const path of paths) {
    run.checkLive();
    if (run.isProvisional(path)) continue;
    const changes = changeIdsAt(run.state.queue, path);
    const context = {
      queue: run.state.queue,
      done: sets.done,
      ambiguous: new Set([...sets.ambiguous, ...sets.unlisted]),
      inLocalMap: sets.local.has(path),
    };
    if (isPassedOver(path, context)) continue;
    const remote = sets.cloud.get(path);
    const record = run.state.records.get(path);
    if (
      record &&
      remote &&
      record.remote.kind === "file" &&
      remote.kind === "file" &&
      record.remote.version === remote.version &&
      record.remote.id !== remote.id
    ) {
      // The same content under a new id (the cloud copied it).
      record.remote = storedRemote(remote, path);
    }
    const work: PathWork = { path, local: sets.local.get(path), remote, record: run.state.records.get(path), changes };
    try {
      await reconcile(run, sets, work);
    } catch (error) {
      if (error instanceof StaleBinding || error instanceof RestartPass) throw error;
      run.checkLive();
      if (endsPass(error)) throw error;
      if (errorCode(error) === "changed") {
        // The cloud file changed since the listing: the next pass takes it from a fresh one.
        run.wantPass();
        continue;
      }
      if (errorCode(error) === "empty") {
        for (const id of changes) sets.emptyChanges.add(id);
        if (remote) run.notice(emptiedNoteNotice(path), conditionKey("empty", path));
      }
      run.failure(error, path);
    }
  }
}
