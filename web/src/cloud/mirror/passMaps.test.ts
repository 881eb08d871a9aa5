import { describe, expect, it } from "vitest";
import { acceptsMirrorEntry } from "./copyPaths";
import type { LocalEntry, RemoteEntry } from "./mirrorEntries";
import { mirrorNotices } from "./mirrorNotices";
import { emptyMirrorState, enqueueChange } from "./mirrorState";
import { buildCloudMap, buildLocalMap, queueLocalDifferences } from "./passMaps";
import { queueVanishedRecords } from "./vanishedRecords";

const digest = (n: number) => String(n).repeat(64).slice(0, 64);
const file = (path: string, sha = digest(1), mtime = 1): LocalEntry => ({
  path,
  kind: "file",
  mtime,
  size: 1,
  sha256: sha,
});
const remote = (path: string, id: string, version = digest(1), kind: "file" | "folder" = "file"): RemoteEntry => ({
  id,
  path,
  kind,
  mtime: 1,
  version,
});

describe("buildLocalMap", () => {
  it("fails on a snapshot it cannot trust", () => {
    const never = () => false;
    expect(() => buildLocalMap([file("a.md"), file("a.md")], never)).toThrow("invalid local snapshot");
    expect(() => buildLocalMap([{ ...file("a.md"), mtime: Number.NaN }], never)).toThrow("invalid local snapshot");
    expect(() => buildLocalMap([{ ...file("a.md"), kind: "link" as "file" }], never)).toThrow("invalid local snapshot");
  });

  it("sets aside names the cloud cannot take, once per folder, and leaves provisional paths out", () => {
    const { local, setAside } = buildLocalMap(
      [
        file("ok.md"),
        file("a\u007f.md"),
        { path: "d\u007f", kind: "folder", mtime: 1 },
        file("d\u007f/x.md"),
        file("Sin título.md"),
      ],
      (path) => path === "Sin título.md",
    );
    expect([...local.keys()]).toEqual(["ok.md"]);
    expect(setAside).toEqual(["a\u007f.md", "d\u007f"]);
  });
});

describe("queueLocalDifferences", () => {
  it("queues what has no record or differs from it, once", () => {
    const state = emptyMirrorState();
    state.records.set("same.md", { local: file("same.md"), remote: remote("same.md", "r1") });
    state.records.set("edited.md", { local: file("edited.md"), remote: remote("edited.md", "r2") });
    enqueueChange(state, "queued.md");
    const local = new Map(
      [file("same.md"), file("edited.md", digest(2)), file("new.md"), file("queued.md")].map((entry) => [
        entry.path,
        entry,
      ]),
    );
    queueLocalDifferences(state, local);
    expect(state.queue.map((entry) => entry.path)).toEqual(["queued.md", "edited.md", "new.md"]);
  });
});

describe("buildCloudMap", () => {
  it("sets aside ill-formed, foreign and doubled entries, naming each", () => {
    const listed = [
      remote("a.md", "r1"),
      remote("Dup.md", "r2"),
      remote("Dup.md", "r3"),
      remote("Dup.md", "r4"),
      remote("informe.pdf", "r5"),
      { ...remote("x.md", "r6"), mtime: Number.NaN },
      remote("../y.md", "r7"),
      remote("Clases", "r8", "", "folder"),
    ];
    const { cloud, ambiguous, unlisted, notices } = buildCloudMap(listed, acceptsMirrorEntry);
    expect([...cloud.keys()]).toEqual(["a.md", "Clases"]);
    expect([...ambiguous]).toEqual(["Dup.md"]);
    expect([...unlisted]).toEqual(["informe.pdf", "x.md"]);
    expect(notices.map((notice) => notice.text)).toEqual([
      mirrorNotices.sameNameInCloud,
      mirrorNotices.foreignCloudEntry,
      mirrorNotices.malformedCloudEntry,
      mirrorNotices.malformedCloudEntry,
    ]);
  });
});

describe("queueVanishedRecords", () => {
  function stateWith(paths: Array<[string, string]>) {
    const state = emptyMirrorState();
    for (const [path, sha] of paths)
      state.records.set(path, { local: file(path, sha), remote: remote(path, `id-${path}`, sha) });
    return state;
  }
  const cloudOf = (paths: string[]) => new Map(paths.map((path) => [path, remote(path, `id-${path}`)]));

  it("takes one vanished file and one new file of its digest for a rename", () => {
    const state = stateWith([["a.md", digest(1)]]);
    const notices = queueVanishedRecords(
      state,
      new Map([["b.md", file("b.md", digest(1))]]),
      cloudOf(["a.md"]),
      () => false,
    );
    expect(state.queue).toEqual([{ id: 1, type: "move", path: "a.md", to: "b.md", directory: false, blocked: false }]);
    expect(notices).toEqual([]);
  });

  // [case, records, local files, expected queue as [type, path, to?, blocked]]
  const cases: [string, Array<[string, string]>, LocalEntry[], Array<[string, string, string | undefined, boolean]>][] =
    [
      [
        "two vanished files of one digest",
        [
          ["a.md", digest(1)],
          ["b.md", digest(1)],
        ],
        [file("c.md", digest(1))],
        [
          ["remove", "a.md", undefined, true],
          ["remove", "b.md", undefined, true],
        ],
      ],
      [
        "two new files of one digest",
        [["a.md", digest(1)]],
        [file("c.md", digest(1)), file("d.md", digest(1))],
        [["remove", "a.md", undefined, true]],
      ],
      [
        "a new file of another digest",
        [["a.md", digest(1)]],
        [file("c.md", digest(2))],
        [["remove", "a.md", undefined, true]],
      ],
    ];
  it.each(cases)("suppresses instead: %s", (_case, records, files, expected) => {
    const state = stateWith(records);
    const notices = queueVanishedRecords(
      state,
      new Map(files.map((entry) => [entry.path, entry])),
      cloudOf(records.map(([path]) => path)),
      () => false,
    );
    expect(state.queue.map((entry) => [entry.type, entry.path, entry.to, entry.blocked])).toEqual(expected);
    expect(notices.map((notice) => notice.text)).toEqual(expected.map(() => mirrorNotices.vanished));
  });

  it("leaves alone what a queued remove or move already covers, what the cloud moved, and provisional paths", () => {
    const state = stateWith([
      ["a.md", digest(1)],
      ["moved.md", digest(2)],
      ["nuevo.md", digest(3)],
      ["d/x.md", digest(4)],
    ]);
    state.queue.push({ id: 1, type: "remove", path: "d", directory: true, blocked: false, replaceUnknown: false });
    state.serial = 1;
    const cloud = cloudOf(["a.md", "nuevo.md", "d/x.md"]);
    queueVanishedRecords(state, new Map(), cloud, (path) => path === "nuevo.md");
    expect(state.queue.map((entry) => [entry.type, entry.path])).toEqual([
      ["remove", "d"],
      ["remove", "a.md"],
    ]);
  });
});
