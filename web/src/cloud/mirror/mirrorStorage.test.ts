import { describe, expect, it } from "vitest";
import { loadMirrorState, mirrorStateKey, saveMirrorState, storedStateText, type MirrorPersistence } from "./mirrorStorage";
import { emptyMirrorState, enqueueChange } from "./mirrorState";

function memoryPersistence(values: Record<string, string> = {}): MirrorPersistence & { values: Map<string, string> } {
  const map = new Map(Object.entries(values));
  return { values: map, load: (key) => map.get(key), save: (key, text) => void map.set(key, text), keys: () => [...map.keys()] };
}

const ana = { accountId: "t1", institutionId: "i1" };

function stateWith(path: string): string {
  const state = emptyMirrorState();
  enqueueChange(state, path);
  return JSON.stringify({ version: 1, serial: 1, records: {}, queue: state.queue, distinct: {} });
}

describe("mirror state key", () => {
  it("is the prefix and the compact JSON of account, institution and canonical folder", () => {
    expect(mirrorStateKey({ ...ana, root: "/home/ana/Notas/" })).toBe('corvela-editor-mirror:v1:["t1","i1","/home/ana/Notas"]');
    expect(mirrorStateKey({ ...ana, root: "C:\\Users\\Ana\\Notas" })).toBe('corvela-editor-mirror:v1:["t1","i1","C:/Users/Ana/Notas"]');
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
    ["backslashes stored", 'corvela-editor-mirror:v1:["t1","i1","C:\\\\Users\\\\Ana\\\\Notas\\\\"]', "C:/Users/Ana/Notas"],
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

  it("prefers the canonical key over any other spelling", () => {
    const persistence = memoryPersistence({
      'corvela-editor-mirror:v1:["t1","i1","/n/"]': stateWith("old.md"),
      'corvela-editor-mirror:v1:["t1","i1","/n"]': stateWith("new.md"),
    });
    expect(loadMirrorState(persistence, { ...ana, root: "/n/" }).queue[0]?.path).toBe("new.md");
  });

  it("finds the spelling as held even without a key list", () => {
    const values = new Map([['corvela-editor-mirror:v1:["t1","i1","/n/"]', stateWith("x.md")]]);
    const persistence: MirrorPersistence = { load: (key) => values.get(key), save: () => undefined };
    expect(loadMirrorState(persistence, { ...ana, root: "/n/" }).queue[0]?.path).toBe("x.md");
    expect(loadMirrorState(persistence, { ...ana, root: "/n" }).queue).toEqual([]);
  });
});

function parseState(path: string) {
  const state = emptyMirrorState();
  enqueueChange(state, path);
  return state;
}
