// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStore, type StoreApi } from "zustand/vanilla";
import { emitFileEvent } from "../../documents/changeBus";
import type { AccountSession } from "../../documents/editorState";
import { emitPageEvent, onPageEvent, pageEvent } from "../../events/pageEvents";
import { MemoryFileSystem } from "../../documents/testing/memoryFileSystem";
import { installFakeShell, type FakeShell } from "../../shell/fakeShell";
import { mirrorBindingsKey, type MirrorAccount } from "./mirrorBindings";
import { startMirror, type StartMirrorOptions } from "./mirrorController";
import { MemoryRemote } from "./testing/memoryRemote";

const root = "/home/ana/Notas";
const appData = "/home/ana/.local/share/com.corvela.tessaro";
const abs = (path: string) => `${root}/${path}`;
const session = (teacherId: string, email = `${teacherId}@escuela.edu`): AccountSession => ({
  teacherId,
  institutionId: "i1",
  institutionName: "Escuela",
  name: teacherId,
  email,
  role: "teacher",
  photo: null,
  authId: `auth-${teacherId}`,
});

interface StoreState {
  session: AccountSession | null;
  vaultPath: string | null;
  tabs: Array<{ path: string | null; dirty: boolean }>;
  diskChanged: (path: string, text: string) => void;
}

let shell: FakeShell;
let fs: MemoryFileSystem;
let store: StoreApi<StoreState>;
let remotes: Map<string, MemoryRemote>;
let notices: string[];
let refreshes: number;
let diskChanges: Array<[string, string]>;
let stop: (() => void) | undefined;

let stopListening: Array<() => void> = [];

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
  // The states go to the program's data folder through the file service: the same memory disk.
  shell = installFakeShell((cmd, args) =>
    cmd === "plugin:path|resolve_directory" && args.directory === "appData" ? appData : null,
  );
  fs = new MemoryFileSystem();
  fs.makeFolder(root);
  remotes = new Map();
  notices = [];
  refreshes = 0;
  diskChanges = [];
  store = createStore<StoreState>()(() => ({
    session: null,
    vaultPath: root,
    tabs: [],
    diskChanged: (path, text) => void diskChanges.push([path, text]),
  }));
  stopListening = [
    onPageEvent(pageEvent.notice, (event) => {
      const detail = event.detail;
      notices.push(typeof detail === "string" ? detail : detail.message);
    }),
    onPageEvent(pageEvent.treeRefresh, () => refreshes++),
  ];
});

afterEach(() => {
  stop?.();
  stop = undefined;
  for (const stopOne of stopListening.splice(0)) stopOne();
  shell.uninstall();
  window.localStorage.clear();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function remoteOf(teacherId: string): MemoryRemote {
  let remote = remotes.get(teacherId);
  if (!remote) {
    remote = new MemoryRemote();
    remotes.set(teacherId, remote);
  }
  return remote;
}

function start(options: Partial<StartMirrorOptions> = {}): void {
  stop = startMirror({
    remoteForSession: (signedIn) => remoteOf(signedIn.teacherId),
    store,
    io: fs,
    exclusive: (task) => task(),
    confirmRoot: () => {
      throw new Error("unexpected question");
    },
    confirmAccount: () => {
      throw new Error("unexpected question");
    },
    ...options,
  });
}

// The test runner's own turn of the event loop, which the fake timers leave alone.
const nodeTurn = (globalThis as unknown as { setImmediate: (callback: () => void) => void }).setImmediate;

/**
 * Lets every pending pass run to its end: digests come back on real event-loop turns, so this
 * waits until neither side has been called for a while of real time.
 */
async function idle(): Promise<void> {
  const activity = () => fs.calls.length + [...remotes.values()].reduce((sum, remote) => sum + remote.calls.length, 0);
  let seen = activity();
  let quietSince = performance.now();
  const started = quietSince;
  while (performance.now() - quietSince < 60 && performance.now() - started < 5_000) {
    await new Promise<void>((resolve) => nodeTurn(resolve));
    await vi.advanceTimersByTimeAsync(0);
    if (activity() !== seen) {
      seen = activity();
      quietSince = performance.now();
    }
  }
}

/** Lets passes run until the check holds (or `budgetMs` of real time went by). */
async function until(check: () => boolean, budgetMs = 5_000): Promise<void> {
  const started = performance.now();
  while (!check() && performance.now() - started < budgetMs) {
    await new Promise<void>((resolve) => nodeTurn(resolve));
    await vi.advanceTimersByTimeAsync(0);
  }
}

function bindings() {
  return JSON.parse(window.localStorage.getItem(mirrorBindingsKey) ?? "null");
}

describe("startMirror", () => {
  it("mirrors a first sign-in's folder without a question and remembers it", async () => {
    fs.setText(abs("Plan.md"), "plan");
    start();
    store.setState({ session: session("t1") });
    await until(() => remoteOf("t1").text("Plan.md") === "plan");
    expect(remoteOf("t1").text("Plan.md")).toBe("plan");
    expect(bindings()).toEqual({
      version: 1,
      last: { [root]: { accountId: "t1", institutionId: "i1" } },
      authorized: { '["t1","i1"]': [root] },
    });
  });

  it("asks before an account mirrors a second folder, and a no keeps it offline until the question changes", async () => {
    window.localStorage.setItem(
      mirrorBindingsKey,
      JSON.stringify({ version: 1, last: {}, authorized: { '["t1","i1"]': ["/home/ana/Otra"] } }),
    );
    fs.setText(abs("Plan.md"), "plan");
    const confirmRoot = vi.fn(() => false);
    store.setState({ session: session("t1") });
    start({ confirmRoot });
    await until(() => confirmRoot.mock.calls.length === 1);
    expect(confirmRoot).toHaveBeenCalledWith("/home/ana/Otra", root);
    store.setState({ tabs: [] });
    emitFileEvent({ kind: "changed", path: abs("Plan.md") });
    await idle();
    expect(confirmRoot).toHaveBeenCalledTimes(1);
    expect(remoteOf("t1").calls).toEqual([]);
    // Signing out and in again asks again; a yes mirrors the queued note.
    confirmRoot.mockReturnValue(true);
    store.setState({ session: null });
    store.setState({ session: session("t1") });
    await until(() => remoteOf("t1").text("Plan.md") === "plan");
    expect(confirmRoot).toHaveBeenCalledTimes(2);
    expect(remoteOf("t1").text("Plan.md")).toBe("plan");
    expect(bindings().authorized['["t1","i1"]']).toEqual(["/home/ana/Otra", root]);
  });

  it("asks nobody while the network is down, and asks once it is back", async () => {
    window.localStorage.setItem(
      mirrorBindingsKey,
      JSON.stringify({ version: 1, last: {}, authorized: { '["t1","i1"]': ["/home/ana/Otra"] } }),
    );
    const onLine = vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
    const confirmRoot = vi.fn(() => true);
    store.setState({ session: session("t1") });
    start({ confirmRoot });
    await idle();
    expect(confirmRoot).not.toHaveBeenCalled();
    onLine.mockReturnValue(true);
    window.dispatchEvent(new Event("online"));
    await until(() => confirmRoot.mock.calls.length === 1);
    expect(confirmRoot).toHaveBeenCalledTimes(1);
  });

  it("keeps a folder another account mirrored last away from a new account until the person agrees", async () => {
    fs.setText(abs("Plan.md"), "de ana");
    start();
    store.setState({ session: session("t1") });
    await until(() => remoteOf("t1").text("Plan.md") === "de ana");
    await idle();
    store.setState({ session: null });
    // Signed out: what the user does is queued for the folder's last account.
    fs.setText(abs("Nueva.md"), "nueva");
    emitFileEvent({ kind: "changed", path: abs("Nueva.md") });
    await idle();
    expect(remoteOf("t1").text("Nueva.md")).toBeUndefined();

    const asked: Array<[string, MirrorAccount]> = [];
    stop?.();
    let agree!: (yes: boolean) => void;
    start({
      confirmAccount: (folder, previous) => {
        asked.push([folder, previous]);
        return new Promise<boolean>((resolve) => (agree = resolve));
      },
    });
    store.setState({ session: session("t2") });
    await until(() => asked.length === 1);
    expect(asked).toEqual([[root, { accountId: "t1", institutionId: "i1" }]]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(remoteOf("t2").calls).toEqual([]);
    agree(true);
    await until(() => Object.keys(remoteOf("t2").contents()).length === 2);
    expect(remoteOf("t2").contents()).toEqual({ "Nueva.md": "nueva", "Plan.md": "de ana" });
    // Ana's own queue waits for her.
    store.setState({ session: session("t1") });
    await idle();
    expect(remoteOf("t1").text("Nueva.md")).toBeUndefined();
  });

  it("turns file events of the notes folder into the engine's operations", async () => {
    fs.setText(abs("a.md"), "a");
    fs.setText(abs("b.md"), "b");
    start();
    store.setState({ session: session("t1") });
    const remote = remoteOf("t1");
    await until(() => remote.text("a.md") === "a" && remote.text("b.md") === "b");
    await idle();
    fs.delete(abs("a.md"));
    emitFileEvent({ kind: "moved", from: abs("a.md"), to: "/home/ana/Escritorio/a.md", isDirectory: false });
    fs.setText(abs("c.md"), "c");
    emitFileEvent({ kind: "moved", from: "/home/ana/Escritorio/c.md", to: abs("c.md"), isDirectory: false });
    emitFileEvent({ kind: "changed", path: "/home/ana/otra/x.md" });
    await until(() => remote.text("a.md") === undefined && remote.text("c.md") === "c");
    await idle();
    expect(remote.contents()).toEqual({ "b.md": "b", "c.md": "c" });
  });

  it("schedules one pass 250 ms after a burst of triggers, only while signed in", async () => {
    fs.setText(abs("a.md"), "a");
    start();
    emitFileEvent({ kind: "opened", path: abs("a.md") });
    await vi.advanceTimersByTimeAsync(300);
    store.setState({ session: session("t1") });
    const remote = remoteOf("t1");
    await until(() => remote.text("a.md") === "a");
    await idle();
    const lists = () => remote.calls.filter((call) => call.op === "list").length;
    const before = lists();
    for (let i = 0; i < 10; i++) {
      emitFileEvent({ kind: "opened", path: abs("a.md") });
      emitPageEvent(pageEvent.focusReturn);
      await vi.advanceTimersByTimeAsync(20);
    }
    // The last trigger was 20 ms ago.
    await vi.advanceTimersByTimeAsync(229);
    expect(lists()).toBe(before);
    await vi.advanceTimersByTimeAsync(1);
    await until(() => lists() === before + 1);
    await idle();
    expect(lists()).toBe(before + 1);
    await vi.advanceTimersByTimeAsync(30_000 + 250);
    await until(() => lists() === before + 2);
    await idle();
    expect(lists()).toBe(before + 2);
  });

  it("keeps no timer while no pass can happen: signed out or offline", async () => {
    const setOnline = (online: boolean) => {
      Object.defineProperty(navigator, "onLine", { configurable: true, get: () => online });
      window.dispatchEvent(new Event(online ? "online" : "offline"));
    };
    try {
      start();
      expect(vi.getTimerCount()).toBe(0);
      store.setState({ session: session("t1") });
      await idle();
      const lists = () => remoteOf("t1").calls.filter((call) => call.op === "list").length;
      const before = lists();
      await vi.advanceTimersByTimeAsync(30_000 + 250);
      await until(() => lists() === before + 1);
      setOnline(false);
      await idle();
      expect(vi.getTimerCount()).toBe(0);
      setOnline(true);
      // Back online, a pass comes at once and the timer again.
      await vi.advanceTimersByTimeAsync(250);
      await until(() => lists() === before + 2);
      await idle();
      expect(vi.getTimerCount()).toBe(1);
      store.setState({ session: null });
      await idle();
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      delete (navigator as { onLine?: boolean }).onLine;
    }
  });

  it("lets no timed pass follow a pass that outlasted the interval", async () => {
    fs.setText(abs("a.md"), "a");
    start();
    store.setState({ session: session("t1") });
    const remote = remoteOf("t1");
    await until(() => remote.text("a.md") === "a");
    await idle();
    const lists = () => remote.calls.filter((call) => call.op === "list").length;
    const before = lists();
    const release = remote.hold("list");
    await vi.advanceTimersByTimeAsync(30_000 + 250);
    await until(() => lists() === before + 1);
    // Two more ticks while that pass waits on its listing.
    await vi.advanceTimersByTimeAsync(2 * 30_000 + 250);
    release();
    await idle();
    expect(lists()).toBe(before + 1);
    await vi.advanceTimersByTimeAsync(30_000 + 250);
    await until(() => lists() === before + 2);
    await idle();
    expect(lists()).toBe(before + 2);
  });

  it("never writes over a note with unsaved edits, and hands written notes to the open tabs", async () => {
    fs.setText(abs("Abierta.md"), "base");
    fs.setText(abs("Limpia.md"), "base");
    start();
    store.setState({ session: session("t1") });
    const remote = remoteOf("t1");
    await until(() => remote.text("Abierta.md") === "base" && remote.text("Limpia.md") === "base");
    await idle();
    store.setState({
      tabs: [
        { path: abs("Abierta.md"), dirty: true },
        { path: abs("Limpia.md"), dirty: false },
      ],
    });
    await remote.put("Abierta.md", "de la web", { mtime: 1_900_000_000_000 });
    await remote.put("Limpia.md", "de la web", { mtime: 1_900_000_000_000 });
    const before = refreshes;
    emitPageEvent(pageEvent.focusReturn);
    await vi.advanceTimersByTimeAsync(250);
    await until(() => fs.text(abs("Limpia.md")) === "de la web");
    await idle();
    expect(fs.text(abs("Abierta.md"))).toBe("base");
    expect(fs.text(abs("Limpia.md"))).toBe("de la web");
    expect(diskChanges).toEqual([[abs("Limpia.md"), "de la web"]]);
    expect(refreshes).toBeGreaterThan(before);
  });

  it("keeps each state in a file of the program's data folder, taking over what local storage held once", async () => {
    // Kept by an earlier version: a note the user removed while the mirror was not told stays in the cloud only.
    const key = 'corvela-editor-mirror:v1:["t1","i1","/home/ana/Notas"]';
    window.localStorage.setItem(
      key,
      '{"version":1,"serial":3,"records":{},"queue":[{"id":3,"type":"remove","path":"Vieja.md","blocked":true}]}',
    );
    await remoteOf("t1").put("Vieja.md", "quitada");
    fs.setText(abs("Plan.md"), "plan");
    start();
    store.setState({ session: session("t1") });
    await until(() => remoteOf("t1").text("Plan.md") === "plan");
    await idle();
    expect(window.localStorage.getItem(key)).toBeNull();
    expect(fs.files(`${appData}/espejo`)).toHaveLength(1);
    stop?.();
    const lists = () => remoteOf("t1").calls.filter((call) => call.op === "list").length;
    const before = lists();
    start();
    await until(() => lists() > before);
    await idle();
    expect(fs.has(abs("Vieja.md"))).toBe(false);
    expect(
      remoteOf("t1")
        .writes()
        .map((call) => [call.op, call.path]),
    ).toEqual([["upload", "Plan.md"]]);
  });

  it("reports names the disk side passes over once per binding, one notice for all of them", async () => {
    for (const name of ["Hoja:1.md", "Hoja:2.md", "Hoja:3.md"]) fs.setText(abs(name), "x");
    start();
    store.setState({ session: session("t1") });
    await idle();
    for (let pass = 0; pass < 2; pass++) {
      emitPageEvent(pageEvent.focusReturn);
      await vi.advanceTimersByTimeAsync(250);
      await idle();
    }
    expect(notices).toEqual([
      "Hay un archivo con un nombre que Corvela no admite. Sigue en esta computadora; las otras notas se siguen copiando.",
    ]);
  });

  it("names a folder too deep to copy once per binding", async () => {
    const deep = Array.from({ length: 65 }, (_, index) => `n${index}`).join("/");
    fs.setText(abs(`${deep}/abajo.md`), "x");
    start();
    store.setState({ session: session("t1") });
    await idle();
    emitPageEvent(pageEvent.focusReturn);
    await vi.advanceTimersByTimeAsync(250);
    await idle();
    expect(notices).toEqual([
      `La carpeta «${deep}» está a más de 64 niveles dentro de la carpeta de notas y no se copia. Movela más arriba para copiarla; las otras notas se siguen copiando.`,
    ]);
  });

  it("says once when the bindings cannot be kept", async () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    start({ confirmRoot: () => true });
    store.setState({ session: session("t1") });
    store.setState({ vaultPath: "/home/ana/Otra" });
    await idle();
    expect(notices.filter((text) => text.startsWith("No se pudo recordar la cuenta"))).toHaveLength(1);
  });

  it("runs no pass and writes nothing after it was stopped", async () => {
    start();
    store.setState({ session: session("t1") });
    await idle();
    const remote = remoteOf("t1");
    await remote.put("Nueva.md", "de la web");
    const calls = remote.calls.length;
    stop!();
    stop = undefined;
    emitPageEvent(pageEvent.focusReturn);
    emitFileEvent({ kind: "changed", path: abs("x.md") });
    await vi.advanceTimersByTimeAsync(60_000);
    await idle();
    expect(remote.calls.length).toBe(calls);
    expect(fs.has(abs("Nueva.md"))).toBe(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("lets a refused notes folder path leave the first start, leaving nothing running", async () => {
    store.setState({ vaultPath: "Notas", session: session("t1") });
    const remoteForSession = vi.fn(() => new MemoryRemote());
    expect(() => start({ remoteForSession })).toThrow("La carpeta de notas debe tener una ruta absoluta.");
    store.setState({ vaultPath: root });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(remoteForSession).not.toHaveBeenCalled();
  });
});
