// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryFileSystem } from "../../documents/testing/memoryFileSystem";
import { installFakeShell, type FakeShell } from "../../shell/fakeShell";
import {
  loadMirrorState,
  localStoragePersistence,
  mirrorStateKey,
  programStatePersistence,
  saveMirrorState,
  storedStateText,
  type ImmediatePersistence,
} from "./mirrorStorage";
import { emptyMirrorState, enqueueChange, serializeMirrorState } from "./mirrorState";

function memoryPersistence(
  values: Record<string, string> = {},
): ImmediatePersistence & { values: Map<string, string> } {
  const map = new Map(Object.entries(values));
  return {
    values: map,
    load: (key) => map.get(key),
    save: (key, text) => void map.set(key, text),
    keys: () => [...map.keys()],
  };
}

const ana = { accountId: "t1", institutionId: "i1" };

function stateWith(path: string): string {
  const state = emptyMirrorState();
  enqueueChange(state, path);
  return JSON.stringify({ version: 1, serial: 1, records: {}, queue: state.queue, distinct: {} });
}

describe("mirror state key", () => {
  it("is the prefix and the compact JSON of account, institution and canonical folder", () => {
    expect(mirrorStateKey({ ...ana, root: "/home/ana/Notas/" })).toBe(
      'corvela-editor-mirror:v1:["t1","i1","/home/ana/Notas"]',
    );
    expect(mirrorStateKey({ ...ana, root: "C:\\Users\\Ana\\Notas" })).toBe(
      'corvela-editor-mirror:v1:["t1","i1","C:/Users/Ana/Notas"]',
    );
  });

  it("gives every account its own state for one folder", () => {
    const persistence = memoryPersistence();
    saveMirrorState(persistence, { ...ana, root: "/n" }, parseState("a.md"));
    expect(storedStateText(persistence, { accountId: "t2", institutionId: "i1", root: "/n" })).toBeNull();
    expect(storedStateText(persistence, { accountId: "t1", institutionId: "i2", root: "/n" })).toBeNull();
  });

  // [case, key stored earlier, folder as the store holds it now]
  const adopted: [string, string, string][] = [
    ["a trailing slash stored, none now", 'corvela-editor-mirror:v1:["t1","i1","/home/ana/Notas/"]', "/home/ana/Notas"],
    ["none stored, a trailing slash now", 'corvela-editor-mirror:v1:["t1","i1","/home/ana/Notas"]', "/home/ana/Notas/"],
    [
      "backslashes stored",
      'corvela-editor-mirror:v1:["t1","i1","C:\\\\Users\\\\Ana\\\\Notas\\\\"]',
      "C:/Users/Ana/Notas",
    ],
  ];
  it.each(adopted)("adopts a state kept under another spelling: %s", (_case, oldKey, root) => {
    const persistence = memoryPersistence({ [oldKey]: stateWith("kept.md") });
    const state = loadMirrorState(persistence, { ...ana, root });
    expect(state.queue.map((entry) => entry.path)).toEqual(["kept.md"]);
    saveMirrorState(persistence, { ...ana, root }, state);
    expect(persistence.values.get(mirrorStateKey({ ...ana, root }))).toContain("kept.md");
    // Nothing ever deletes a stored state.
    expect(persistence.values.has(oldKey)).toBe(true);
  });

  it("hands on a refusal of a storage that writes later", async () => {
    const refusing = {
      load: () => null,
      save: () => Promise.reject(new Error("No space left on device (os error 28)")),
    };
    await expect(saveMirrorState(refusing, { ...ana, root: "/n" }, parseState("a.md"))).rejects.toThrow("os error 28");
  });

  it("prefers the canonical key over any other spelling", () => {
    const persistence = memoryPersistence({
      'corvela-editor-mirror:v1:["t1","i1","/n/"]': stateWith("old.md"),
      'corvela-editor-mirror:v1:["t1","i1","/n"]': stateWith("new.md"),
    });
    expect(loadMirrorState(persistence, { ...ana, root: "/n/" }).queue[0]?.path).toBe("new.md");
  });

  it("finds the spelling as held even without a key list", () => {
    const values = new Map([['corvela-editor-mirror:v1:["t1","i1","/n/"]', stateWith("x.md")]]);
    const persistence: ImmediatePersistence = { load: (key) => values.get(key), save: () => undefined };
    expect(loadMirrorState(persistence, { ...ana, root: "/n/" }).queue[0]?.path).toBe("x.md");
    expect(loadMirrorState(persistence, { ...ana, root: "/n" }).queue).toEqual([]);
  });
});

function parseState(path: string) {
  const state = emptyMirrorState();
  enqueueChange(state, path);
  return state;
}

describe("the program's state files", () => {
  const appData = "/home/ana/.local/share/com.corvela.tessaro";
  const context = { ...ana, root: "/home/ana/Notas" };
  const key = mirrorStateKey(context);
  let fs: MemoryFileSystem;
  let shell: FakeShell;

  beforeEach(() => {
    fs = new MemoryFileSystem();
    shell = installFakeShell((cmd, args) =>
      cmd === "plugin:path|resolve_directory" && args.directory === "appData" ? appData : null,
    );
  });

  afterEach(() => {
    shell.uninstall();
    localStorage.clear();
  });

  // A state of `count` recorded notes in 200 folders, as a pass leaves it.
  function recordedState(count: number): string {
    const records: Record<string, unknown> = {};
    for (let n = 0; n < count; n++) {
      const path = `Curso ${n % 200}/nota ${n}.md`;
      const digest = n.toString(16).padStart(64, "0");
      records[path] = {
        local: { path, kind: "file", mtime: 1_700_000_000_000 + n, size: 40, sha256: digest },
        remote: {
          id: `00000000-0000-4000-8000-${n.toString(16).padStart(12, "0")}`,
          path,
          kind: "file",
          mtime: 1_700_000_000_000 + n,
          version: digest,
        },
      };
    }
    return JSON.stringify({ version: 1, serial: 0, records, queue: [], distinct: {} });
  }

  it("keeps the records of 50,000 notes whole over a restart, where local storage could not", async () => {
    const text = recordedState(50_000);
    expect(() => localStoragePersistence().save(key, text)).toThrow();
    await programStatePersistence(fs).save(key, text);
    // Started again: a new persistence reads the one file.
    const state = await loadMirrorState(programStatePersistence(fs), context);
    expect(state.records.size).toBe(50_000);
    const [file] = fs.files(`${appData}/espejo`);
    expect(fs.text(file!)).toBe(text);
    expect(localStorage.length).toBe(0);
  });

  it("reads a binding's state from local storage until its file is written, and from then on the file alone", async () => {
    const oldKey = 'corvela-editor-mirror:v1:["t1","i1","/home/ana/Notas/"]';
    localStorage.setItem(oldKey, stateWith("de antes.md"));
    localStorage.setItem('corvela-editor-mirror:v1:["t2","i1","/home/ana/Notas"]', stateWith("de otra cuenta.md"));
    const persistence = programStatePersistence(fs);
    const state = await loadMirrorState(persistence, context);
    expect(state.queue.map((entry) => entry.path)).toEqual(["de antes.md"]);
    enqueueChange(state, "nueva.md");
    await persistence.save(key, serializeMirrorState(state));
    expect(localStorage.getItem(oldKey)).toBeNull();
    expect(localStorage.length).toBe(1);
    // Should the old form come back (an older copy of the program), the file still wins.
    localStorage.setItem(key, stateWith("vieja.md"));
    const again = await loadMirrorState(programStatePersistence(fs), context);
    expect(again.queue.map((entry) => entry.path)).toEqual(["de antes.md", "nueva.md"]);
  });

  it("writes one key's saves in order, only the newest of those that waited, and nothing unchanged", async () => {
    const persistence = programStatePersistence(fs);
    const writes = () => fs.calls.filter((call) => call.op === "writeTextFile").map((call) => call.text);
    await persistence.save(key, "uno");
    const release = fs.hold("writeTextFile");
    const second = persistence.save(key, "dos");
    await vi.waitFor(() => expect(writes()).toHaveLength(2), { timeout: 5_000 });
    const third = persistence.save(key, "tres");
    const fourth = persistence.save(key, "cuatro");
    release();
    await Promise.all([second, third, fourth]);
    await persistence.save(key, "cuatro");
    expect(writes()).toEqual(["uno", "dos", "cuatro"]);
    // A failed write fails the saves that waited for it; the next save writes again.
    fs.fail("writeTextFile", undefined, "No space left on device (os error 28)");
    await expect(persistence.save(key, "cinco")).rejects.toBe("No space left on device (os error 28)");
    await persistence.save(key, "cinco");
    expect(writes()).toEqual(["uno", "dos", "cuatro", "cinco", "cinco"]);
  });
});
