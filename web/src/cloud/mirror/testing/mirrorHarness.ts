// For tests: an engine over the real disk side on the in-memory disk and the in-memory cloud,
// with its storage, notices and provisional paths in reach.
import { MemoryFileSystem } from "../../../documents/testing/memoryFileSystem";
import { createMirrorDiskAdapter, type MirrorDisk } from "../diskAdapter";
import { MirrorEngine } from "../mirrorEngine";
import { parseMirrorState, type MirrorState } from "../mirrorState";
import { mirrorStateKey, type MirrorContext, type MirrorPersistence } from "../mirrorStorage";
import { MemoryRemote } from "./memoryRemote";

/** The notes folder of the tests. */
export const notesRoot = "/home/ana/Notas";
/** The binding of the tests. */
export const anaContext: MirrorContext = { accountId: "t1", institutionId: "i1", root: notesRoot };

/** What a mirror test arranges and reads. */
export interface MirrorHarness {
  fs: MemoryFileSystem;
  remote: MemoryRemote;
  disk: MirrorDisk;
  engine: MirrorEngine;
  notices: string[];
  storage: Map<string, string>;
  /** Absolute paths the page holds with unsaved edits. */
  dirty: Set<string>;
  /** Provisional absolute paths, and the revision that grows with every change of them. */
  provisional: { paths: Set<string>; revision: number };
  /** Writes a local file as the user would (relative path); `mtime` sets its time. */
  write(path: string, text: string, mtime?: number): void;
  /** Local files by relative path, with their texts. */
  localContents(): Record<string, string>;
  /** Runs passes until none is wanted any more. */
  settle(): Promise<void>;
  /** The state as stored. */
  stored(): MirrorState;
}

/** Options of `setUpMirror`. */
interface MirrorSetUp {
  local?: Record<string, string>;
  cloud?: Record<string, string>;
  copiesMoves?: boolean;
  /** Bind the engine at once (default true). */
  bind?: boolean;
  persistence?: MirrorPersistence;
  /** The disk side's size cap. */
  maxFileBytes?: number;
  /** Asked whether to make a new cloud folder for the notes when it stays missing. */
  confirmNewRoot?: () => boolean | Promise<boolean>;
}

/** A bound engine over a notes folder and a cloud holding the given files. */
export async function setUpMirror(setUp: MirrorSetUp = {}): Promise<MirrorHarness> {
  const fs = new MemoryFileSystem();
  fs.makeFolder(notesRoot);
  for (const [path, text] of Object.entries(setUp.local ?? {})) fs.setText(`${notesRoot}/${path}`, text);
  const remote = new MemoryRemote({ copiesMoves: setUp.copiesMoves ?? true });
  for (const [path, text] of Object.entries(setUp.cloud ?? {})) {
    if (text === "/") remote.folder(path);
    else await remote.put(path, text);
  }
  const dirty = new Set<string>();
  const disk = createMirrorDiskAdapter(notesRoot, {
    io: fs,
    canWrite: (path) => !dirty.has(path),
    ...(setUp.maxFileBytes !== undefined ? { maxFileBytes: setUp.maxFileBytes } : {}),
  });
  const storage = new Map<string, string>();
  const persistence: MirrorPersistence = setUp.persistence ?? {
    load: (key) => storage.get(key),
    save: (key, text) => void storage.set(key, text),
    keys: () => [...storage.keys()],
  };
  const notices: string[] = [];
  const provisional = { paths: new Set<string>(), revision: 0 };
  const engine = new MirrorEngine({
    disk,
    remote,
    persistence,
    onNotice: (text) => notices.push(text),
    ...(setUp.confirmNewRoot ? { confirmNewRoot: setUp.confirmNewRoot } : {}),
    provisional: {
      isProvisionalPath: (path) => [...provisional.paths].some((held) => path === held || path.startsWith(held + "/")),
      getProvisionalRevision: () => provisional.revision,
    },
  });
  if (setUp.bind ?? true) engine.setContext(anaContext, true);
  const harness: MirrorHarness = {
    fs,
    remote,
    disk,
    engine,
    notices,
    storage,
    dirty,
    provisional,
    write: (path, text, mtime) => fs.setText(`${notesRoot}/${path}`, text, mtime),
    localContents: () => {
      const out: Record<string, string> = {};
      for (const path of fs.files(notesRoot)) out[path.slice(notesRoot.length + 1)] = fs.text(path)!;
      return out;
    },
    settle: async () => {
      const before = remote.calls.filter((call) => call.op === "list").length;
      await engine.sync();
      const passes = remote.calls.filter((call) => call.op === "list").length - before;
      if (passes > 12) throw new Error(`the mirror did not settle: ${passes} passes`);
    },
    stored: () => parseMirrorState(storage.get(mirrorStateKey(anaContext))),
  };
  return harness;
}
