import { describe, expect, it } from "vitest";
import {
  acknowledgeEntries,
  clearSuppression,
  emptyMirrorState,
  enqueueChange,
  parseMirrorState,
  serializeMirrorState,
  type QueueEntry,
} from "./mirrorState";

const digest = "a".repeat(64);

function record(path: string, overrides: { local?: object; remote?: object } = {}) {
  return {
    local: { path, kind: "file", mtime: 10, size: 3, sha256: digest, ...overrides.local },
    remote: { id: `id-${path}`, path, kind: "file", mtime: 20, version: digest, ...overrides.remote },
  };
}

function stored(value: object): string {
  return JSON.stringify({ version: 1, serial: 0, records: {}, queue: [], distinct: {}, ...value });
}

describe("parseMirrorState", () => {
  it("reads nothing as the empty state and throws syntax errors as they come", () => {
    expect(parseMirrorState(null)).toEqual(emptyMirrorState());
    expect(parseMirrorState("")).toEqual(emptyMirrorState());
    expect(() => parseMirrorState("{")).toThrow(SyntaxError);
  });

  // [case, stored value, message]
  const refused: [string, object | unknown[], string][] = [
    ["a version other than 1", { version: 2 }, "invalid metadata"],
    ["records that are a list", { records: [] }, "invalid metadata"],
    ["a queue that is not a list", { queue: {} }, "invalid metadata"],
    [
      "a record under a path that is not a mirror path",
      { records: { "../x.md": record("../x.md") } },
      "invalid metadata",
    ],
    [
      "a record whose local path is another",
      { records: { "x.md": record("x.md", { local: { path: "y.md" } }) } },
      "invalid metadata",
    ],
    ["a record without its cloud side", { records: { "x.md": { local: record("x.md").local } } }, "invalid metadata"],
    [
      "a record of an unknown kind",
      { records: { "x.md": record("x.md", { remote: { kind: "link" } }) } },
      "invalid metadata",
    ],
    [
      "a record whose time is not finite",
      { records: { "x.md": record("x.md", { local: { mtime: "10" } }) } },
      "invalid metadata",
    ],
    [
      "a record whose cloud id is not a text",
      { records: { "x.md": record("x.md", { remote: { id: 7 } }) } },
      "invalid metadata",
    ],
    ["an entry whose id is not an integer", { queue: [{ id: 1.5, type: "change", path: "a.md" }] }, "invalid queue"],
    ["an entry of an unknown type", { queue: [{ id: 1, type: "copy", path: "a.md" }] }, "invalid queue"],
    ["an entry at an invalid path", { queue: [{ id: 1, type: "change", path: "/a.md" }] }, "invalid queue"],
    ["a move into its own source", { queue: [{ id: 1, type: "move", path: "a", to: "a/b" }] }, "invalid queue"],
    ["a move onto itself", { queue: [{ id: 1, type: "move", path: "a", to: "a" }] }, "invalid queue"],
    ["a move without a destination", { queue: [{ id: 1, type: "move", path: "a" }] }, "invalid queue"],
    [
      "carried versions under a bare rest",
      { queue: [{ id: 1, type: "move", path: "a", to: "b", carried: { x: { version: "v", mtime: 1 } } }] },
      "invalid queue",
    ],
    [
      "a carried version without a time",
      { queue: [{ id: 1, type: "move", path: "a", to: "b", carried: { "/x": { version: "v" } } }] },
      "invalid queue",
    ],
  ];
  it.each(refused)("refuses %s", (_case, value, message) => {
    expect(() => parseMirrorState(stored(value))).toThrow(message);
  });

  it("takes the serial from the queue, not from what was stored", () => {
    const state = parseMirrorState(
      stored({
        serial: 90,
        queue: [
          { id: 3, type: "change", path: "a.md" },
          { id: 7, type: "remove", path: "b.md" },
        ],
      }),
    );
    expect(state.serial).toBe(7);
    expect(enqueueChange(state, "c.md").id).toBe(8);
    expect(parseMirrorState(stored({ serial: 90 })).serial).toBe(0);
  });

  it("keeps entries in their stored form", () => {
    const state = parseMirrorState(
      stored({
        queue: [
          { id: 1, type: "change", path: "a.md", unconfirmed: true, replaceUnknown: true, extra: "x" },
          { id: 2, type: "remove", path: "b", directory: true, blocked: true, unconfirmed: true, replaceUnknown: true },
          {
            id: 3,
            type: "move",
            path: "c.md",
            to: "d.md",
            blocked: 1,
            carried: { "": { version: "v", mtime: 5, more: 1 } },
          },
        ],
      }),
    );
    expect(state.queue).toEqual<QueueEntry[]>([
      { id: 1, type: "change", path: "a.md", directory: false, blocked: false, replaceUnknown: true },
      { id: 2, type: "remove", path: "b", directory: true, blocked: true, unconfirmed: true, replaceUnknown: false },
      {
        id: 3,
        type: "move",
        path: "c.md",
        to: "d.md",
        directory: false,
        blocked: false,
        carried: { "": { version: "v", mtime: 5 } },
      },
    ]);
  });

  it("reduces records to their stored form", () => {
    const state = parseMirrorState(
      stored({
        records: {
          "x.md": record("x.md", { local: { sha256: "", note: 1 }, remote: { conflict: true, relocated: [] } }),
          Clases: {
            local: { path: "Clases", kind: "folder", mtime: 4 },
            remote: { id: "f", path: "Clases", kind: "folder", mtime: 0, version: "" },
          },
        },
      }),
    );
    expect(state.records.get("x.md")).toEqual({
      local: { path: "x.md", kind: "file", mtime: 10, size: 3 },
      remote: { id: "id-x.md", path: "x.md", kind: "file", mtime: 20, version: digest },
    });
    expect(state.records.get("Clases")?.local).toEqual({ path: "Clases", kind: "folder", mtime: 4 });
  });

  it("drops distinct marks it cannot use and keeps the rest", () => {
    const state = parseMirrorState(
      stored({ distinct: { "../x.md": "id1", "y.md": 5, "Plan.md": "id3" }, records: { "x.md": record("x.md") } }),
    );
    expect([...state.distinct]).toEqual([["Plan.md", "id3"]]);
    expect(state.records.has("x.md")).toBe(true);
    expect(parseMirrorState(JSON.stringify({ version: 1, records: {}, queue: [] })).distinct.size).toBe(0);
  });

  it("survives a path named like an object's own property", () => {
    const text = `{"version":1,"queue":[],"records":{"__proto__":${JSON.stringify(record("__proto__"))}},"distinct":{"constructor":"id"}}`;
    const state = parseMirrorState(text);
    expect(state.records.get("__proto__")?.remote.id).toBe("id-__proto__");
    const again = parseMirrorState(serializeMirrorState(state));
    expect(again.records.get("__proto__")?.remote.id).toBe("id-__proto__");
    expect(again.distinct.get("constructor")).toBe("id");
  });

  it("writes back what it read, serial included", () => {
    const state = parseMirrorState(
      stored({
        records: { "x.md": record("x.md") },
        queue: [{ id: 4, type: "change", path: "x.md" }],
        distinct: { "y.md": "c" },
      }),
    );
    const text = serializeMirrorState(state);
    expect(JSON.parse(text).serial).toBe(4);
    expect(parseMirrorState(text)).toEqual(state);
  });
});

describe("queue edits", () => {
  it("keeps one change per path, the newest, and carries replaceUnknown over", () => {
    const state = emptyMirrorState();
    enqueueChange(state, "a.md", true);
    enqueueChange(state, "b.md");
    enqueueChange(state, "a.md");
    expect(state.queue.map((entry) => [entry.id, entry.path, entry.replaceUnknown])).toEqual([
      [2, "b.md", false],
      [3, "a.md", true],
    ]);
  });

  it("lifts a suppression and turns a blocked move onto the path into a blocked remove of its source", () => {
    const state = emptyMirrorState();
    state.queue = [
      { id: 1, type: "remove", path: "a.md", directory: false, blocked: true, replaceUnknown: false },
      {
        id: 2,
        type: "move",
        path: "b.md",
        to: "a.md",
        directory: false,
        blocked: true,
        unconfirmed: true,
        carried: { "": { version: "v", mtime: 1 } },
      },
      { id: 3, type: "remove", path: "a.md/x", directory: false, blocked: true, replaceUnknown: false },
      { id: 4, type: "remove", path: "a.md", directory: false, blocked: false, replaceUnknown: false },
    ];
    state.serial = 4;
    clearSuppression(state, "a.md");
    expect(state.queue).toEqual<QueueEntry[]>([
      { id: 2, type: "remove", path: "b.md", directory: false, blocked: true, replaceUnknown: false },
      { id: 3, type: "remove", path: "a.md/x", directory: false, blocked: true, replaceUnknown: false },
      { id: 4, type: "remove", path: "a.md", directory: false, blocked: false, replaceUnknown: false },
    ]);
  });

  it("acknowledges by id", () => {
    const state = emptyMirrorState();
    enqueueChange(state, "a.md");
    enqueueChange(state, "b.md");
    acknowledgeEntries(state, [1, 9]);
    expect(state.queue.map((entry) => entry.path)).toEqual(["b.md"]);
  });
});
