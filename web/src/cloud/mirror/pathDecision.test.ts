import { describe, expect, it } from "vitest";
import type { LocalEntry, RemoteEntry } from "./mirrorEntries";
import type { QueueEntry } from "./mirrorState";
import { decidePath, isPassedOver, type PathAction, type PathSides } from "./pathDecision";

const v1 = "1".repeat(64);
const v2 = "2".repeat(64);
const v3 = "3".repeat(64);

const local = (sha256: string, mtime = 100): LocalEntry => ({ path: "a.md", kind: "file", mtime, size: 4, sha256 });
const cloud = (version: string, mtime = 100, id = "r1"): RemoteEntry => ({
  id,
  path: "a.md",
  kind: "file",
  mtime,
  version,
});
const folderLocal: LocalEntry = { path: "a.md", kind: "folder", mtime: 5 };
const folderCloud: RemoteEntry = { id: "f", path: "a.md", kind: "folder", mtime: 0, version: "" };
const record = { local: local(v1), remote: cloud(v1) };

function sides(overrides: Partial<PathSides>): PathSides {
  return { changed: false, replaceUnknown: false, ...overrides };
}

describe("decidePath", () => {
  // [case, sides, action]
  const cases: [string, PathSides, PathAction][] = [
    // One side only
    [
      "a new local note",
      sides({ local: local(v1) }),
      { kind: "upload", replace: false, conflict: false, bothChangedSinceRecord: false },
    ],
    ["a note new in the cloud", sides({ remote: cloud(v1) }), { kind: "download", conflict: false }],
    [
      "a recorded note deleted in the cloud, unchanged here",
      sides({ local: local(v1), record }),
      { kind: "upload", replace: false, conflict: false, bothChangedSinceRecord: false },
    ],
    [
      "a recorded note gone here, still in the cloud",
      sides({ remote: cloud(v1), record }),
      { kind: "download", conflict: false },
    ],
    // Both sides, with a record
    ["nothing changed", sides({ local: local(v1), remote: cloud(v1), record }), { kind: "nothing" }],
    [
      "edited here",
      sides({ local: local(v2, 200), remote: cloud(v1), record }),
      { kind: "upload", replace: true, conflict: false, bothChangedSinceRecord: false },
    ],
    [
      "a queued change counts even with equal content",
      sides({ local: local(v1), remote: cloud(v1), record, changed: true }),
      { kind: "sameContent" },
    ],
    [
      "edited in the cloud",
      sides({ local: local(v1), remote: cloud(v2, 300), record }),
      { kind: "download", conflict: false },
    ],
    [
      "the same content under a new cloud id",
      sides({ local: local(v1), remote: cloud(v1, 100, "r9"), record }),
      { kind: "sameContent" },
    ],
    [
      "edited on both sides to the same text",
      sides({ local: local(v2, 200), remote: cloud(v2, 300), record }),
      { kind: "sameContent" },
    ],
    [
      "both edited, the cloud one later",
      sides({ local: local(v2, 200), remote: cloud(v3, 201), record }),
      { kind: "download", conflict: true },
    ],
    [
      "both edited at one time: the local file wins",
      sides({ local: local(v2, 200), remote: cloud(v3, 200), record }),
      { kind: "upload", replace: true, conflict: true, bothChangedSinceRecord: true },
    ],
    [
      "both edited, the local one later",
      sides({ local: local(v2, 300), remote: cloud(v3, 200), record }),
      { kind: "upload", replace: true, conflict: true, bothChangedSinceRecord: true },
    ],
    // Both sides, no record
    ["two notes of one name", sides({ local: local(v1), remote: cloud(v2) }), { kind: "distinct" }],
    [
      "two notes of one name with equal content",
      sides({ local: local(v1), remote: cloud(v1) }),
      { kind: "sameContent" },
    ],
    [
      "a change that may replace an unknown cloud file, cloud later",
      sides({ local: local(v1, 100), remote: cloud(v2, 101), replaceUnknown: true }),
      { kind: "download", conflict: true },
    ],
    [
      "a change that may replace an unknown cloud file, local later",
      sides({ local: local(v1, 101), remote: cloud(v2, 100), replaceUnknown: true }),
      { kind: "upload", replace: true, conflict: true, bothChangedSinceRecord: false },
    ],
    // Above the size cap there is no digest: time and size decide
    [
      "a large file unchanged by time and size",
      sides({
        local: { path: "a.md", kind: "file", mtime: 100, size: 9 },
        remote: cloud(v1),
        record: { local: { path: "a.md", kind: "file", mtime: 100, size: 9 }, remote: cloud(v1) },
      }),
      { kind: "nothing" },
    ],
    // Folders
    ["a folder made here", sides({ local: folderLocal }), { kind: "folders", makeCloud: true, makeLocal: false }],
    [
      "a folder made in the cloud",
      sides({ remote: folderCloud }),
      { kind: "folders", makeCloud: false, makeLocal: true },
    ],
    [
      "a folder on both sides",
      sides({ local: folderLocal, remote: folderCloud }),
      { kind: "folders", makeCloud: false, makeLocal: false },
    ],
    ["a folder here and a file there", sides({ local: folderLocal, remote: cloud(v1) }), { kind: "folderFileClash" }],
    ["a file here and a folder there", sides({ local: local(v1), remote: folderCloud }), { kind: "folderFileClash" }],
  ];
  it.each(cases)("%s", (_case, given, action) => {
    expect(decidePath(given)).toEqual(action);
  });
});

describe("isPassedOver", () => {
  const entry = (fields: Partial<QueueEntry> & Pick<QueueEntry, "type" | "path">): QueueEntry => ({
    id: 1,
    directory: false,
    blocked: false,
    ...fields,
  });
  const base = { queue: [] as QueueEntry[], done: new Set<string>(), ambiguous: new Set<string>(), inLocalMap: true };

  // [case, path, context, passed over]
  const cases: [string, string, Partial<typeof base>, boolean][] = [
    ["a path with nothing against it", "a.md", {}, false],
    ["inside a done path", "Clases/a.md", { done: new Set(["Clases"]) }, true],
    ["a name that only begins like a done path", "Clases2/a.md", { done: new Set(["Clases"]) }, false],
    ["inside an ambiguous path", "Dup/x.md", { ambiguous: new Set(["Dup"]) }, true],
    ["at the source of a pending remove", "a.md", { queue: [entry({ type: "remove", path: "a.md" })] }, true],
    [
      "inside a pending folder remove",
      "d/a.md",
      { queue: [entry({ type: "remove", path: "d", directory: true })] },
      true,
    ],
    ["inside a removed path that was a file", "d/a.md", { queue: [entry({ type: "remove", path: "d" })] }, false],
    [
      "at a blocked remove, present here",
      "a.md",
      { queue: [entry({ type: "remove", path: "a.md", blocked: true })] },
      false,
    ],
    [
      "at a blocked remove, missing here",
      "a.md",
      { queue: [entry({ type: "remove", path: "a.md", blocked: true })], inLocalMap: false },
      true,
    ],
    [
      "at the destination of a blocked move",
      "b.md",
      { queue: [entry({ type: "move", path: "a.md", to: "b.md", blocked: true })] },
      true,
    ],
    ["a change does not hold a path", "a.md", { queue: [entry({ type: "change", path: "a.md" })] }, false],
  ];
  it.each(cases)("%s", (_case, path, context, passed) => {
    expect(isPassedOver(path, { ...base, ...context })).toBe(passed);
  });
});
