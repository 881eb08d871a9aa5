import { describe, expect, it, vi } from "vitest";
import { mirrorNotices, otherNoteNotice } from "./mirrorNotices";
import { parseMirrorState } from "./mirrorState";
import { mirrorStateKey } from "./mirrorStorage";
import { remoteError } from "./testing/memoryRemote";
import { anaContext, notesRoot, setUpMirror, type MirrorHarness } from "./testing/mirrorHarness";

const abs = (path: string) => `${notesRoot}/${path}`;

describe("local operations", () => {
  it("queues and saves each one at once, also while offline, and carries them out once online", async () => {
    const mirror = await setUpMirror({ bind: false });
    mirror.engine.setContext(anaContext, false);
    mirror.write("a.md", "a");
    mirror.engine.changed("a.md");
    mirror.engine.remove("viejo.md", false);
    mirror.engine.move("b.md", "c.md", false);
    expect(mirror.stored().queue.map((entry) => [entry.id, entry.type, entry.path])).toEqual([
      [1, "change", "a.md"],
      [2, "remove", "viejo.md"],
      [3, "move", "b.md"],
    ]);
    await mirror.settle();
    expect(mirror.remote.calls).toEqual([]);
    mirror.engine.setContext(anaContext, true);
    await mirror.settle();
    expect(mirror.remote.text("a.md")).toBe("a");
  });

  it("refuses a name that is not a mirror path with a notice, and an impossible move silently", async () => {
    const mirror = await setUpMirror();
    await mirror.settle();
    mirror.engine.changed("Hoja:1.md");
    mirror.engine.move("a.md", "a.md/b.md", false);
    mirror.engine.move("a.md", "a.md", false);
    mirror.engine.move("a.md", "../b.md", false);
    expect(mirror.stored().queue).toEqual([]);
    expect(mirror.notices).toEqual([mirrorNotices.invalidName]);
  });

  it("lifts a suppression when the note is written again, letting it replace the unknown cloud file", async () => {
    // The cloud holds a.md, which this computer has no record of: the remove cannot be told apart.
    const mirror = await setUpMirror({ cloud: { "a.md": "de otro lado" } });
    mirror.engine.remove("a.md", false);
    await mirror.settle();
    expect(mirror.stored().queue[0]).toMatchObject({ type: "remove", blocked: true });
    mirror.engine.changed("a.md");
    expect(mirror.stored().queue).toEqual([
      { id: 2, type: "change", path: "a.md", directory: false, blocked: false, replaceUnknown: true },
    ]);
  });

  it("leaves provisional paths alone", async () => {
    const mirror = await setUpMirror();
    mirror.provisional.paths.add(abs("Sin título"));
    mirror.engine.changed("Sin título/a.md");
    mirror.engine.remove("Sin título", true);
    expect(mirror.stored().queue).toEqual([]);
  });
});

describe("passes", () => {
  it("merges any number of requests during a pass into one more pass", async () => {
    const mirror = await setUpMirror({ local: { "a.md": "a" } });
    const release = mirror.remote.hold("list");
    const first = mirror.engine.sync();
    expect(mirror.engine.sync()).toBe(first);
    for (let i = 0; i < 10; i++) mirror.engine.requestSync();
    await vi.waitFor(() => expect(mirror.remote.calls).toHaveLength(1), { timeout: 5_000 });
    release();
    await first;
    expect(mirror.remote.calls.filter((call) => call.op === "list")).toHaveLength(2);
  });

  it("runs one pass for a sync asked for just after a request, also while the state is being read", async () => {
    const lists = (mirror: MirrorHarness) => mirror.remote.calls.filter((call) => call.op === "list").length;
    const bound = await setUpMirror({ local: { "a.md": "a" } });
    await bound.settle();
    const before = lists(bound);
    bound.engine.requestSync();
    await bound.engine.sync();
    expect(lists(bound) - before).toBe(1);
    expect(bound.engine.passing).toBe(false);

    let answer!: (text: string | null) => void;
    const loading = await setUpMirror({
      bind: false,
      local: { "a.md": "a" },
      persistence: {
        load: () => new Promise<string | null>((resolve) => (answer = resolve)),
        save: async () => undefined,
      },
    });
    loading.engine.setContext(anaContext, true);
    const syncing = loading.engine.sync();
    answer(null);
    await syncing;
    expect(lists(loading)).toBe(1);
    expect(loading.engine.passing).toBe(false);
  });

  it("starts again from a fresh snapshot when a path begins being named in the sidebar", async () => {
    const mirror = await setUpMirror({ local: { "a.md": "a" } });
    const release = mirror.remote.hold("list");
    const pass = mirror.engine.sync();
    await vi.waitFor(() => expect(mirror.remote.calls).toHaveLength(1), { timeout: 5_000 });
    mirror.provisional.paths.add(abs("Sin título.md"));
    mirror.provisional.revision++;
    mirror.write("Sin título.md", "");
    release();
    await pass;
    expect(mirror.remote.calls.filter((call) => call.op === "list")).toHaveLength(2);
    expect(mirror.remote.contents()).toEqual({ "a.md": "a" });
    expect(mirror.notices).toEqual([]);
  });

  it("ends silently when the binding goes offline during a download, writing nothing", async () => {
    const mirror = await setUpMirror({ cloud: { "a.md": "de la web" } });
    const release = mirror.remote.hold("download");
    const pass = mirror.engine.sync();
    await vi.waitFor(() => expect(mirror.remote.calls.at(-1)?.op).toBe("download"), { timeout: 5_000 });
    mirror.engine.setContext(anaContext, false);
    release();
    await pass;
    expect(mirror.fs.has(abs("a.md"))).toBe(false);
    expect(mirror.notices).toEqual([]);
  });

  it("reports a failed listing once through the failure rule", async () => {
    const mirror = await setUpMirror({ local: { "a.md": "a" } });
    mirror.remote.fail("list", remoteError({ code: "contract" }), undefined, 2);
    await mirror.settle();
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.notices).toEqual([mirrorNotices.generic]);
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.text("a.md")).toBe("a");
  });

  // [case, error, notice]
  const failures: [string, Error, string | undefined][] = [
    ["no space", remoteError({ status: 507 }), mirrorNotices.noSpace],
    ["too large, read from statusCode", Object.assign(new Error("x"), { statusCode: 413 }), mirrorNotices.tooLarge],
    ["another failure", remoteError({ code: "http", status: 500 }), mirrorNotices.generic],
    ["a request that gave up waiting", remoteError({ code: "timeout" }), mirrorNotices.generic],
  ];
  it.each(failures)(
    "gives one notice per path for %s, and goes on with the other paths",
    async (_case, error, notice) => {
      const mirror = await setUpMirror({ local: { "a.md": "a", "b.md": "b" } });
      mirror.remote.fail("upload", error, "a.md", 99);
      await mirror.settle();
      mirror.engine.requestSync();
      await mirror.settle();
      expect(mirror.remote.text("b.md")).toBe("b");
      expect(mirror.notices).toEqual(notice ? [notice] : []);
      expect(mirror.stored().queue.map((entry) => entry.path)).toEqual(["a.md"]);
    },
  );

  it("ends the pass on a session failure while it takes the paths one by one", async () => {
    const mirror = await setUpMirror({ local: { "a.md": "a", "b.md": "b" } });
    mirror.remote.fail("upload", remoteError({ code: "session" }), "a.md");
    await mirror.settle();
    const failed = mirror.remote.calls.findIndex((call) => call.op === "upload");
    expect(mirror.remote.calls[failed]?.path).toBe("a.md");
    // The next call is the listing of a new pass, not b.md's upload.
    expect(mirror.remote.calls[failed + 1]?.op).toBe("list");
    expect(mirror.notices).toEqual([mirrorNotices.generic]);
  });
});

describe("the cloud folder of the notes", () => {
  const pass = async (mirror: Awaited<ReturnType<typeof setUpMirror>>) => {
    mirror.engine.requestSync();
    await mirror.settle();
  };

  it("is never made anew for mirrored notes on a listing that finds none: the mirror says so and waits", async () => {
    let asked = 0;
    const mirror = await setUpMirror({ local: { "a.md": "a" }, confirmNewRoot: () => (asked++, false) });
    await mirror.settle();
    mirror.remote.calls.length = 0;
    mirror.remote.rootMissing = true;
    mirror.write("a.md", "a editada");
    mirror.engine.changed("a.md");
    await mirror.settle();
    await pass(mirror);
    await pass(mirror);
    expect(mirror.remote.writes()).toEqual([]);
    expect(mirror.notices).toEqual([mirrorNotices.rootMissing]);
    expect(asked).toBe(1);
    // The folder is found again: the edit goes where the notes always were.
    mirror.remote.rootMissing = false;
    await pass(mirror);
    expect(mirror.remote.rootsMade).toBe(0);
    expect(mirror.remote.text("a.md")).toBe("a editada");
  });

  it("is made anew once the person agrees, and at a first binding without asking", async () => {
    const mirror = await setUpMirror({ local: { "a.md": "a", "b/c.md": "c" }, confirmNewRoot: () => true });
    await mirror.settle();
    mirror.remote.rootMissing = true;
    await pass(mirror);
    await pass(mirror);
    await mirror.settle();
    expect(mirror.remote.rootsMade).toBe(1);
    expect(mirror.remote.contents()).toEqual({ "a.md": "a", b: "/", "b/c.md": "c" });

    const first = await setUpMirror({ local: { "a.md": "a" } });
    first.remote.rootMissing = true;
    await first.settle();
    expect(first.remote.rootsMade).toBe(1);
    expect(first.remote.text("a.md")).toBe("a");
    expect(first.notices).toEqual([]);
  });
});

describe("binding", () => {
  it("does nothing for the same key and online value; replaces the abort signal when online changes", async () => {
    const mirror = await setUpMirror();
    await mirror.settle();
    const lists = () => mirror.remote.calls.filter((call) => call.op === "list").length;
    const idle = () => new Promise((resolve) => setTimeout(resolve, 0));
    const before = lists();
    // Another spelling of the same folder is the same binding.
    mirror.engine.setContext({ ...anaContext, root: notesRoot + "/" }, true);
    await idle();
    expect(lists()).toBe(before);
    mirror.engine.setContext(anaContext, false);
    await idle();
    expect(lists()).toBe(before);
    mirror.engine.setContext(anaContext, true);
    await idle();
    expect(lists()).toBe(before + 1);
  });

  it("starts from an empty state when the stored one cannot be read, and reconciles from the contents", async () => {
    const storage = new Map([
      [mirrorStateKey(anaContext), '{"version":1,"records":{},"queue":[{"id":1,"type":"move","path":"a","to":"a/b"}]}'],
    ]);
    const mirror = await setUpMirror({
      bind: false,
      local: { "Igual.md": "igual", "Plan.md": "de aquí", "Solo aquí.md": "x" },
      cloud: { "Igual.md": "igual", "Plan.md": "de allá", "Solo allá.md": "y" },
      persistence: { load: (key) => storage.get(key), save: (key, text) => void storage.set(key, text) },
    });
    mirror.engine.setContext(anaContext, true);
    await mirror.settle();
    expect(mirror.notices).toEqual([mirrorNotices.loadFailed, otherNoteNotice("Plan.md")]);
    expect(mirror.localContents()).toEqual({
      "Igual.md": "igual",
      "Plan.md": "de aquí",
      "Solo aquí.md": "x",
      "Solo allá.md": "y",
    });
    expect(mirror.remote.text("Solo aquí.md")).toBe("x");
    expect(mirror.remote.writes().map((call) => [call.op, call.path])).toEqual([
      ["download", "Solo allá.md"],
      ["upload", "Solo aquí.md"],
    ]);
  });

  it("keeps the operations that come while the stored state is being read, and stores nothing over it meanwhile", async () => {
    let answer!: (text: string) => void;
    const storage = new Map<string, string>();
    const mirror = await setUpMirror({
      bind: false,
      local: { "a.md": "a", "b.md": "b" },
      persistence: {
        load: () => new Promise<string>((resolve) => (answer = resolve)),
        save: async (key, text) => void storage.set(key, text),
      },
    });
    mirror.engine.setContext(anaContext, true);
    mirror.engine.changed("a.md");
    // The pass asked for waits for the state.
    const syncing = mirror.engine.sync();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(mirror.remote.calls).toEqual([]);
    expect(storage.size).toBe(0);
    mirror.engine.setContext(anaContext, false);
    answer('{"version":1,"serial":7,"records":{},"queue":[{"id":7,"type":"change","path":"b.md"}]}');
    await syncing;
    expect(mirror.remote.calls).toEqual([]);
    await vi.waitFor(() => expect(storage.size).toBe(1), { timeout: 5_000 });
    expect(
      parseMirrorState(storage.get(mirrorStateKey(anaContext))).queue.map((entry) => [entry.id, entry.path]),
    ).toEqual([
      [7, "b.md"],
      [8, "a.md"],
    ]);
    mirror.engine.setContext(anaContext, true);
    await vi.waitFor(() => expect(mirror.remote.contents()).toEqual({ "a.md": "a", "b.md": "b" }), { timeout: 5_000 });
  });

  it("lets a binding whose state never comes give way to the next one", async () => {
    const other = { ...anaContext, accountId: "t2" };
    const mirror = await setUpMirror({
      bind: false,
      local: { "a.md": "a" },
      persistence: {
        load: (key) =>
          key === mirrorStateKey(anaContext) ? new Promise<string>(() => undefined) : Promise.resolve(null),
        save: async () => undefined,
      },
    });
    mirror.engine.setContext(anaContext, true);
    void mirror.engine.sync();
    mirror.engine.setContext(other, true);
    await vi.waitFor(() => expect(mirror.remote.text("a.md")).toBe("a"), { timeout: 5_000 });
  });

  it("tells when a store that answers later fails", async () => {
    const mirror = await setUpMirror({
      local: { "a.md": "a" },
      persistence: {
        load: () => undefined,
        save: () => Promise.reject(new Error("No space left on device (os error 28)")),
      },
    });
    await mirror.settle();
    await vi.waitFor(() => expect(mirror.notices).toEqual([mirrorNotices.saveFailed]), { timeout: 5_000 });
    expect(mirror.remote.text("a.md")).toBe("a");
  });

  it("tells when the state cannot be saved, and goes on from memory", async () => {
    let full = true;
    const storage = new Map<string, string>();
    const mirror = await setUpMirror({
      local: { "a.md": "a" },
      persistence: {
        load: (key) => storage.get(key),
        save: (key, text) => {
          if (full) throw new Error("QuotaExceededError");
          storage.set(key, text);
        },
      },
    });
    await mirror.settle();
    expect(mirror.remote.text("a.md")).toBe("a");
    expect(mirror.notices).toEqual([mirrorNotices.saveFailed]);
    full = false;
    mirror.engine.requestSync();
    await mirror.settle();
    expect(storage.size).toBe(1);
  });

  it("stores the state a few times during a pass over many notes, not once per note, and all of it at the end", async () => {
    const notes = Object.fromEntries(Array.from({ length: 300 }, (_, n) => [`nota ${n}.md`, `texto ${n}`]));
    const storage = new Map<string, string>();
    let saves = 0;
    const mirror = await setUpMirror({
      local: notes,
      cloud: notes,
      persistence: { load: (key) => storage.get(key), save: (key, text) => void (saves++, storage.set(key, text)) },
    });
    const started = performance.now();
    await mirror.settle();
    const elapsed = performance.now() - started;
    expect(mirror.remote.writes()).toEqual([]);
    // Stores are gathered by time: at most one per half second of the pass, besides its first and last.
    expect(saves).toBeLessThanOrEqual(4 + elapsed / 500);
    expect(parseMirrorState(storage.get(mirrorStateKey(anaContext))).records.size).toBe(300);
  });

  it.each([
    ["the engine is disposed", (mirror: MirrorHarness) => mirror.engine.dispose()],
    ["the binding goes offline", (mirror: MirrorHarness) => mirror.engine.setContext(anaContext, false)],
  ])("stores what a pass did so far when it is cut short because %s", async (_, cut) => {
    const mirror = await setUpMirror({ local: { "a.md": "igual", "b.md": "nueva" }, cloud: { "a.md": "igual" } });
    const release = mirror.remote.hold("upload");
    const pass = mirror.engine.sync();
    await vi.waitFor(() => expect(mirror.remote.calls.at(-1)?.op).toBe("upload"), { timeout: 5_000 });
    cut(mirror);
    release();
    await pass;
    const stored = mirror.stored();
    expect([...stored.records.keys()]).toEqual(["a.md"]);
    expect(stored.queue.map((entry) => entry.path)).toEqual(["b.md"]);
  });

  it("after dispose takes no operation and ends a waiting pass without saving", async () => {
    const mirror = await setUpMirror({ cloud: { "a.md": "x" } });
    const release = mirror.remote.hold("download");
    const pass = mirror.engine.sync();
    await vi.waitFor(() => expect(mirror.remote.calls.at(-1)?.op).toBe("download"), { timeout: 5_000 });
    const saved = mirror.storage.get(mirrorStateKey(anaContext));
    mirror.engine.dispose();
    mirror.engine.changed("b.md");
    release();
    await pass;
    await mirror.engine.sync();
    expect(mirror.storage.get(mirrorStateKey(anaContext))).toBe(saved);
    expect(mirror.fs.has(abs("a.md"))).toBe(false);
  });
});
