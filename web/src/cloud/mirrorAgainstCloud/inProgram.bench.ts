// The page's side of tests/e2e/bench-mirror.mjs: run inside the real program, it measures mirror
// passes through the program's own disk side, the real bridge and the native file service, with
// the real files client against the cloud stand-in, and the states kept where the program keeps
// them. Built alone (vite.inProgram.bench.config.ts)
// and handed to the program's page by the driver; it puts `__mirrorPassBench` on the window.
import type { ShellFileSystem } from "../../documents/fileSystemPort";
import * as shellFileSystem from "../../shell/fileSystem";
import { signIn } from "../accountSession";
import { filesRemoteForSession, pageCloudTables } from "../files/sessionRemote";
import { createMirrorDiskAdapter } from "../mirror/diskAdapter";
import { MirrorEngine } from "../mirror/mirrorEngine";
import type { MirrorRemote } from "../mirror/mirrorSides";
import { programStatePersistence } from "../mirror/mirrorStorage";

/**
 * What one `sync` cost: its time, the passes it ran, the file-service calls by command, and the
 * time in the disk side's snapshots and in the cloud listings.
 */
export interface PassFigures {
  ms: number;
  passes: number;
  snapshotMs: number;
  listingMs: number;
  calls: Record<string, number>;
  notices: string[];
}

// Counts every call of the file service by its name, then makes it.
function countingFileSystem(inner: ShellFileSystem, calls: Record<string, number>): ShellFileSystem {
  const counted = {} as Record<string, unknown>;
  for (const name of Object.keys(inner) as (keyof ShellFileSystem)[]) {
    const method = inner[name] as (...args: unknown[]) => unknown;
    counted[name] = (...args: unknown[]) => {
      calls[name] = (calls[name] ?? 0) + 1;
      return method.apply(inner, args);
    };
  }
  return counted as unknown as ShellFileSystem;
}

async function start(email: string, password: string, root: string) {
  const answer = await signIn(email, password);
  if (!answer.session) throw new Error(`${email} could not sign in: ${answer.message}`);
  const session = answer.session;
  const calls: Record<string, number> = {};
  let passes = 0;
  let snapshotMs = 0;
  let listingMs = 0;
  const notices: string[] = [];
  const timed = async <T>(call: () => Promise<T>, add: (ms: number) => void): Promise<T> => {
    const started = performance.now();
    try {
      return await call();
    } finally {
      add(performance.now() - started);
    }
  };
  const files = countingFileSystem(shellFileSystem, calls);
  const disk = createMirrorDiskAdapter(root, { io: files });
  // The program's own persistence; its writes are awaited before the program is stopped.
  const persistence = programStatePersistence(files);
  const writing = new Set<Promise<unknown>>();
  const client = filesRemoteForSession({ currentSession: () => session, getCloudClient: pageCloudTables })(session);
  const remote: MirrorRemote = {
    copiesMoves: client.copiesMoves,
    list: (signal) =>
      timed(
        () => client.list(signal),
        (ms) => (listingMs += ms),
      ),
    mkdir: (path, signal) => client.mkdir(path, signal),
    remove: (entry, signal) => client.remove(entry, signal),
    move: (entry, to, signal) => client.move(entry, to, signal),
    download: (entry, signal) => client.download(entry, signal),
    upload: (path, bytes, mtime, signal) => client.upload(path, bytes, mtime, signal),
    replace: (entry, bytes, mtime, signal) => client.replace(entry, bytes, mtime, signal),
  };
  const engine = new MirrorEngine({
    disk: {
      ...disk,
      snapshot: () => {
        passes++;
        return timed(
          () => disk.snapshot(),
          (ms) => (snapshotMs += ms),
        );
      },
    },
    remote,
    persistence: {
      ...persistence,
      save: (key, text) => {
        const saved = Promise.resolve(persistence.save(key, text));
        writing.add(saved);
        void saved.catch(() => undefined).finally(() => writing.delete(saved));
        return saved;
      },
    },
    onNotice: (text) => notices.push(text),
  });
  // Bound offline, so that the first pass is the one the first `sync` asks for.
  const context = { accountId: session.teacherId, institutionId: session.institutionId, root };
  engine.setContext(context, false);
  return {
    /** One `sync` of the engine, with what it cost. */
    async sync(): Promise<PassFigures> {
      for (const name of Object.keys(calls)) delete calls[name];
      passes = 0;
      snapshotMs = 0;
      listingMs = 0;
      notices.length = 0;
      const started = performance.now();
      engine.setContext(context, true);
      await engine.sync();
      return {
        ms: performance.now() - started,
        passes,
        snapshotMs,
        listingMs,
        calls: { ...calls },
        notices: [...notices],
      };
    },
    /** Ends the engine once every state it saved is written. */
    async dispose(): Promise<void> {
      engine.dispose();
      while (writing.size > 0) await Promise.allSettled([...writing]);
    },
  };
}

declare global {
  interface Window {
    __mirrorPassBench?: { start: typeof start };
  }
}

window.__mirrorPassBench = { start };
