// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TreeOrder, canDropOn, dropTarget, sameDropTarget, type DropTarget, type TreeRow } from "./treeOrder";

const mainKey = "corvela_editor_barra_orden";

function row(path: string, parent: string, depth: number, isDir = false, open = false): TreeRow {
  return { path, parent, isDir, open, depth };
}

function entries(...paths: string[]): { path: string }[] {
  return paths.map((path) => ({ path }));
}

function pathsOf(list: readonly { path: string }[]): string[] {
  return list.map((entry) => entry.path);
}

function store(map: Record<string, unknown>, key = mainKey): void {
  localStorage.setItem(key, JSON.stringify(map));
}

function stored(key = mainKey): unknown {
  const text = localStorage.getItem(key);
  return text === null ? null : JSON.parse(text);
}

function line(dir: string, depth: number, anchor: string, edge: "before" | "after"): DropTarget {
  return { kind: "line", dir, depth, anchor, edge };
}

let order: TreeOrder;
beforeEach(() => {
  localStorage.clear();
  order = new TreeOrder();
});

afterEach(() => {
  delete window.__CORVELA_VENTANA__;
});

describe("dropTarget", () => {
  const root = "/n";
  const closed = row("/n/a", "/n", 0, true, false);
  const open = row("/n/a", "/n", 0, true, true);
  const child = row("/n/a/x.md", "/n/a", 1);
  const note = row("/n/b.md", "/n", 0);

  it.each<[string, TreeRow[], number, number, DropTarget]>([
    ["closed folder at 20 %", [closed, note], 0, 0.2, line("/n", 0, "/n/a", "before")],
    ["closed folder at 25 %", [closed, note], 0, 0.25, { kind: "folder", dir: "/n/a" }],
    ["closed folder at 50 %", [closed, note], 0, 0.5, { kind: "folder", dir: "/n/a" }],
    ["closed folder at 75 %", [closed, note], 0, 0.75, { kind: "folder", dir: "/n/a" }],
    ["closed folder at 80 %", [closed, note], 0, 0.8, line("/n", 0, "/n/a", "after")],
    ["open folder at 20 %", [open, child, note], 0, 0.2, line("/n", 0, "/n/a", "before")],
    ["open folder at 50 %", [open, child, note], 0, 0.5, { kind: "folder", dir: "/n/a" }],
    ["open folder at 80 % (first place inside)", [open, child, note], 0, 0.8, line("/n/a", 1, "/n/a", "after")],
    ["note inside a folder at 49 %", [open, child, note], 1, 0.49, line("/n/a", 1, "/n/a/x.md", "before")],
    ["note at 49 %", [closed, note], 1, 0.49, line("/n", 0, "/n/b.md", "before")],
    ["note at 50 %", [closed, note], 1, 0.5, line("/n", 0, "/n/b.md", "after")],
    ["above the first row", [open, child, note], -1, 0.5, line("/n", 0, "/n/a", "before")],
    ["below the last row", [open, child, note], 3, 0.1, line("/n", 0, "/n/b.md", "after")],
    ["far past the end, under a nested last row", [open, child], 9, 0.1, line("/n", 0, "/n/a/x.md", "after")],
    ["no rows", [], 0, 0.5, { kind: "folder", dir: "/n" }],
    ["no rows, index below 0", [], -1, 0.5, { kind: "folder", dir: "/n" }],
  ])("%s", (_, rows, index, fraction, expected) => {
    expect(dropTarget(rows, index, fraction, root)).toEqual(expected);
  });
});

describe("canDropOn", () => {
  const folder = row("/n/f", "/n", 0, true);
  const note = row("/n/f.md", "/n", 0);

  it.each<[string, DropTarget, TreeRow | null | undefined, boolean]>([
    ["a folder onto itself", { kind: "folder", dir: "/n/f" }, folder, false],
    ["a folder onto a folder inside it", { kind: "folder", dir: "/n/f/sub" }, folder, false],
    ["a folder onto the first place inside itself", line("/n/f", 1, "/n/f", "after"), folder, false],
    ["a folder beside a row inside itself", line("/n/f/sub", 2, "/n/f/sub/x.md", "before"), folder, false],
    ["a folder beside itself", line("/n", 0, "/n/f", "after"), folder, true],
    ["a folder onto a sibling sharing its name's start", { kind: "folder", dir: "/n/f2" }, folder, true],
    ["a note onto a folder", { kind: "folder", dir: "/n/f" }, note, true],
    ["files from outside (undefined)", { kind: "folder", dir: "/n/f" }, undefined, true],
    ["files from outside (null)", line("/n", 0, "/n/f", "before"), null, true],
  ])("%s", (_, target, dragged, allowed) => {
    expect(canDropOn(target, dragged)).toBe(allowed);
  });
});

describe("sameDropTarget", () => {
  const before = line("/n", 0, "/n/a", "before");
  it.each<[string, DropTarget | null | undefined, DropTarget | null | undefined, boolean]>([
    ["both missing", null, undefined, true],
    ["one missing", before, null, false],
    ["equal lines", before, line("/n", 0, "/n/a", "before"), true],
    ["lines with other edges", before, line("/n", 0, "/n/a", "after"), false],
    ["lines with other depths", before, line("/n", 1, "/n/a", "before"), false],
    ["lines with other anchors", before, line("/n", 0, "/n/b", "before"), false],
    ["equal folders", { kind: "folder", dir: "/n/a" }, { kind: "folder", dir: "/n/a" }, true],
    ["other folders", { kind: "folder", dir: "/n/a" }, { kind: "folder", dir: "/n/b" }, false],
    ["a folder and a line in it", { kind: "folder", dir: "/n" }, before, false],
  ])("%s", (_, a, b, same) => {
    expect(sameDropTarget(a, b)).toBe(same);
    expect(sameDropTarget(b, a)).toBe(same);
  });
});

describe("applyDrop and sortedChildren", () => {
  const children = entries("/n/a", "/n/b.md", "/n/c.md", "/n/d.md");

  it.each<[string, string[], DropTarget, string[]]>([
    ["last before the first", ["/n/d.md"], line("/n", 0, "/n/a", "before"), ["/n/d.md", "/n/a", "/n/b.md", "/n/c.md"]],
    ["first after the third", ["/n/a"], line("/n", 0, "/n/c.md", "after"), ["/n/b.md", "/n/c.md", "/n/a", "/n/d.md"]],
    [
      "two, in the given order, after the last",
      ["/n/c.md", "/n/a"],
      line("/n", 0, "/n/d.md", "after"),
      ["/n/b.md", "/n/d.md", "/n/c.md", "/n/a"],
    ],
    [
      "a repeated dragged path counts once",
      ["/n/d.md", "/n/d.md"],
      line("/n", 0, "/n/b.md", "before"),
      ["/n/a", "/n/d.md", "/n/b.md", "/n/c.md"],
    ],
    [
      "the first place inside the directory",
      ["/n/c.md"],
      line("/n", 0, "/n", "after"),
      ["/n/c.md", "/n/a", "/n/b.md", "/n/d.md"],
    ],
    [
      "beside a row inside a child folder: beside that folder",
      ["/n/d.md"],
      line("/n", 1, "/n/a/x.md", "after"),
      ["/n/a", "/n/d.md", "/n/b.md", "/n/c.md"],
    ],
    [
      "an anchor that is no longer listed: at the end",
      ["/n/a"],
      line("/n", 0, "/n/gone.md", "before"),
      ["/n/b.md", "/n/c.md", "/n/d.md", "/n/a"],
    ],
  ])("moves %s", (_, dragged, target, expected) => {
    order.applyDrop("/n", children, dragged, target);
    expect(order.revision()).toBe(1);
    expect(stored()).toEqual({ "/n": expected });
    expect(pathsOf(order.sortedChildren("/n", children))).toEqual(expected);
  });

  it.each<[string, string[], DropTarget]>([
    ["right before itself", ["/n/b.md"], line("/n", 0, "/n/b.md", "before")],
    ["right after itself", ["/n/b.md"], line("/n", 0, "/n/b.md", "after")],
    ["after the entry above it", ["/n/b.md"], line("/n", 0, "/n/a", "after")],
    ["before the entry below it", ["/n/b.md"], line("/n", 0, "/n/c.md", "before")],
    ["beside a row inside a dragged folder", ["/n/a"], line("/n", 1, "/n/a/x.md", "after")],
    ["into a folder", ["/n/b.md"], { kind: "folder", dir: "/n" }],
    ["on a line of another directory", ["/n/b.md"], line("/n/a", 1, "/n/a/x.md", "after")],
    ["dragging paths that are not listed here", ["/n/a/x.md"], line("/n", 0, "/n/a", "before")],
  ])("dropping %s changes nothing", (_, dragged, target) => {
    order.applyDrop("/n", children, dragged, target);
    expect(order.revision()).toBe(0);
    expect(stored()).toBeNull();
    expect(pathsOf(order.sortedChildren("/n", children))).toEqual(pathsOf(children));
  });

  it("moves within an order already stored, keeping the other directories' lists", () => {
    store({ "/n": ["/n/d.md", "/n/c.md", "/n/b.md", "/n/a"], "/n/a": ["/n/a/x.md"] });
    order.applyDrop("/n", children, ["/n/a"], line("/n", 0, "/n/c.md", "before"));
    expect(stored()).toEqual({ "/n": ["/n/d.md", "/n/a", "/n/c.md", "/n/b.md"], "/n/a": ["/n/a/x.md"] });
  });

  it("brings a stored order up to date: gone entries leave it, new ones join at its end", () => {
    store({ "/n": ["/n/c.md", "/n/gone.md", "/n/a"] });
    const sorted = order.sortedChildren("/n", entries("/n/a", "/n/b.md", "/n/c.md"));
    expect(pathsOf(sorted)).toEqual(["/n/c.md", "/n/a", "/n/b.md"]);
    expect(stored()).toEqual({ "/n": ["/n/c.md", "/n/a", "/n/b.md"] });
    expect(order.revision()).toBe(0);
  });

  it("gives a directory without an order none", () => {
    store({ "/n": ["/n/b.md", "/n/a"] });
    expect(pathsOf(order.sortedChildren("/n/a", entries("/n/a/y.md", "/n/a/x.md")))).toEqual([
      "/n/a/y.md",
      "/n/a/x.md",
    ]);
    expect(stored()).toEqual({ "/n": ["/n/b.md", "/n/a"] });
  });

  it("keeps a folder window's order under its own key", () => {
    window.__CORVELA_VENTANA__ = { carpeta: "/n" };
    order.applyDrop("/n", children, ["/n/d.md"], line("/n", 0, "/n/a", "before"));
    expect(stored(`${mainKey}:/n`)).toEqual({ "/n": ["/n/d.md", "/n/a", "/n/b.md", "/n/c.md"] });
    expect(stored()).toBeNull();
    delete window.__CORVELA_VENTANA__;
    expect(pathsOf(order.sortedChildren("/n", children))).toEqual(pathsOf(children));
  });

  it("sees another window's change of the same key on the next listing", () => {
    store({ "/n": ["/n/b.md", "/n/a"] });
    expect(pathsOf(order.sortedChildren("/n", entries("/n/a", "/n/b.md")))).toEqual(["/n/b.md", "/n/a"]);
    store({ "/n": ["/n/a", "/n/b.md"] });
    expect(pathsOf(order.sortedChildren("/n", entries("/n/b.md", "/n/a")))).toEqual(["/n/a", "/n/b.md"]);
  });
});

describe("loading stored orders", () => {
  it.each<[string, string, Record<string, string[]>]>([
    ["text that is not JSON", "{not json", {}],
    ["a list", '["/n/a.md"]', {}],
    ["a number", "5", {}],
    ["null", "null", {}],
    ["a member that is not a list", '{"/n": "/n/a.md", "/m": ["/m/x.md"]}', { "/m": ["/m/x.md"] }],
    [
      "paths of other directories, numbers and repeats",
      '{"/n": ["/n/a.md", "/m/x.md", 3, "/n/a.md", "/n/sub/y.md", null, "/n/b.md"]}',
      { "/n": ["/n/a.md", "/n/b.md"] },
    ],
    ["a root directory", '{"/": ["/a.md", "a.md"]}', { "/": ["/a.md"] }],
    ["a drive path", '{"C:\\\\Notas": ["C:\\\\Notas\\\\a.md", "C:\\\\a.md"]}', { "C:\\Notas": ["C:\\Notas\\a.md"] }],
    [
      "a member named like an object's own",
      '{"__proto__": ["__proto__/a.md"]}',
      JSON.parse('{"__proto__": ["__proto__/a.md"]}'),
    ],
  ])("%s", (_, text, expected) => {
    localStorage.setItem(mainKey, text);
    const loaded = order.load();
    expect(loaded).toEqual(expected);
    expect(Object.getPrototypeOf(loaded)).toBe(Object.prototype);
  });

  it("answers the memory copy when reading fails", () => {
    store({ "/n": ["/n/b.md", "/n/a.md"] });
    expect(pathsOf(order.sortedChildren("/n", entries("/n/a.md", "/n/b.md")))).toEqual(["/n/b.md", "/n/a.md"]);
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    expect(pathsOf(order.sortedChildren("/n", entries("/n/a.md", "/n/b.md")))).toEqual(["/n/b.md", "/n/a.md"]);
  });
});

describe("moveEntry", () => {
  it("keeps a renamed entry's place", () => {
    store({ "/n": ["/n/a.md", "/n/b.md", "/n/d.md"] });
    order.moveEntry("/n/b.md", "/n/c.md", false);
    expect(stored()).toEqual({ "/n": ["/n/a.md", "/n/c.md", "/n/d.md"] });
    expect(order.revision()).toBe(1);
  });

  it("does nothing for a move onto itself", () => {
    store({ "/n": ["/n/a.md", "/n/b.md"] });
    order.moveEntry("/n/b.md", "/n/b.md", false);
    expect(stored()).toEqual({ "/n": ["/n/a.md", "/n/b.md"] });
    expect(order.revision()).toBe(0);
  });

  it("re-files the lists below a moved folder and drops the old lists at the target", () => {
    store({
      "/n": ["/n/a.md", "/n/f", "/n/g", "/n/fz.md"],
      "/n/f": ["/n/f/2.md", "/n/f/sub", "/n/f/1.md"],
      "/n/f/sub": ["/n/f/sub/y.md", "/n/f/sub/x.md"],
      "/n/g": ["/n/g/f", "/n/g/k.md"],
      "/n/g/f": ["/n/g/f/stale.md"],
      "/n/g/f/old": ["/n/g/f/old/stale.md"],
    });
    order.moveEntry("/n/f", "/n/g/f", true);
    expect(stored()).toEqual({
      "/n": ["/n/a.md", "/n/g", "/n/fz.md"],
      "/n/g/f": ["/n/g/f/2.md", "/n/g/f/sub", "/n/g/f/1.md"],
      "/n/g/f/sub": ["/n/g/f/sub/y.md", "/n/g/f/sub/x.md"],
      "/n/g": ["/n/g/k.md", "/n/g/f"],
    });
  });

  it("renames a folder in place, keeping its place and its lists", () => {
    store({ "/n": ["/n/b", "/n/a"], "/n/a": ["/n/a/2.md", "/n/a/1.md"], "/n/ab": ["/n/ab/z.md"] });
    order.moveEntry("/n/a", "/n/c", true);
    expect(stored()).toEqual({ "/n": ["/n/b", "/n/c"], "/n/c": ["/n/c/2.md", "/n/c/1.md"], "/n/ab": ["/n/ab/z.md"] });
  });

  it("puts a note moved to another directory last there", () => {
    store({ "/n": ["/n/c.md", "/n/b.md", "/n/a.md"], "/n/g": ["/n/g/k.md", "/n/g/j.md"] });
    order.moveEntry("/n/b.md", "/n/g/b.md", false);
    expect(stored()).toEqual({ "/n": ["/n/c.md", "/n/a.md"], "/n/g": ["/n/g/k.md", "/n/g/j.md", "/n/g/b.md"] });
  });

  it("leaves a directory without a list without one", () => {
    store({ "/n": ["/n/c.md", "/n/b.md", "/n/g"] });
    order.moveEntry("/n/b.md", "/n/g/b.md", false);
    expect(stored()).toEqual({ "/n": ["/n/c.md", "/n/g"] });
  });

  it("rewrites the maps of every window, and none that is empty", () => {
    store({ "/n": ["/n/b.md", "/n/a.md"] });
    store({ "/n/s": ["/n/s/b.md"], "/n": ["/n/s", "/n/b.md"] }, `${mainKey}:/n/s`);
    store({}, `${mainKey}:/vacia`);
    localStorage.setItem("corvela_editor_barra_ordenes", '{"/n": ["/n/b.md"]}');
    order.moveEntry("/n/b.md", "/n/z.md", false);
    expect(stored()).toEqual({ "/n": ["/n/z.md", "/n/a.md"] });
    expect(stored(`${mainKey}:/n/s`)).toEqual({ "/n/s": ["/n/s/b.md"], "/n": ["/n/s", "/n/z.md"] });
    expect(localStorage.getItem(`${mainKey}:/vacia`)).toBe("{}");
    expect(stored("corvela_editor_barra_ordenes")).toEqual({ "/n": ["/n/b.md"] });
  });
});

describe("forgetEntry", () => {
  it("removes a deleted folder and everything inside it from the maps of every window", () => {
    store({
      "/n": ["/n/a.md", "/n/f", "/n/fz.md"],
      "/n/f": ["/n/f/1.md", "/n/f/sub"],
      "/n/f/sub": ["/n/f/sub/x.md"],
      "/n/fz": ["/n/fz/q.md"],
    });
    store({ "/n": ["/n/f", "/n/a.md"] }, `${mainKey}:/n`);
    localStorage.setItem("otra_clave", '{"/n": ["/n/f"]}');
    order.forgetEntry("/n/f", true);
    expect(stored()).toEqual({ "/n": ["/n/a.md", "/n/fz.md"], "/n/fz": ["/n/fz/q.md"] });
    expect(stored(`${mainKey}:/n`)).toEqual({ "/n": ["/n/a.md"] });
    expect(stored("otra_clave")).toEqual({ "/n": ["/n/f"] });
    expect(order.revision()).toBe(1);
  });

  it("removes only the deleted note", () => {
    store({ "/n": ["/n/b.md", "/n/a.md", "/n/b.md.txt"], "/n/s": ["/n/s/b.md"] });
    order.forgetEntry("/n/b.md", false);
    expect(stored()).toEqual({ "/n": ["/n/a.md", "/n/b.md.txt"], "/n/s": ["/n/s/b.md"] });
  });

  it("reaches a window's map held only in memory after its write failed", () => {
    window.__CORVELA_VENTANA__ = { carpeta: "/n" };
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    order.applyDrop("/n", entries("/n/a.md", "/n/b.md"), ["/n/b.md"], line("/n", 0, "/n/a.md", "before"));
    setItem.mockRestore();
    delete window.__CORVELA_VENTANA__;
    order.forgetEntry("/n/b.md", false);
    expect(order.load(`${mainKey}:/n`)).toEqual({ "/n": ["/n/a.md"] });
    expect(localStorage.getItem(`${mainKey}:/n`)).toBeNull();
  });
});

describe("storage full", () => {
  it("applies a new order for the rest of the page's life and loses it at restart", () => {
    const children = entries("/n/a.md", "/n/b.md", "/n/c.md");
    store({ "/n": ["/n/a.md", "/n/b.md", "/n/c.md"] });
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    order.applyDrop("/n", children, ["/n/c.md"], line("/n", 0, "/n/a.md", "before"));
    expect(order.revision()).toBe(1);
    expect(pathsOf(order.sortedChildren("/n", children))).toEqual(["/n/c.md", "/n/a.md", "/n/b.md"]);

    order.applyDrop("/n", children, ["/n/a.md"], line("/n", 0, "/n/b.md", "after"));
    expect(pathsOf(order.sortedChildren("/n", children))).toEqual(["/n/c.md", "/n/b.md", "/n/a.md"]);
    // The failed key is not written again.
    expect(setItem).toHaveBeenCalledTimes(1);
    setItem.mockRestore();
    expect(pathsOf(order.sortedChildren("/n", children))).toEqual(["/n/c.md", "/n/b.md", "/n/a.md"]);

    order = new TreeOrder();
    expect(pathsOf(order.sortedChildren("/n", children))).toEqual(["/n/a.md", "/n/b.md", "/n/c.md"]);
  });
});

describe("busy mark", () => {
  async function flush(): Promise<void> {
    for (let i = 0; i < 5; i++) await Promise.resolve();
  }

  it("answers at once while no move is under way", async () => {
    await expect(order.waitMoves()).resolves.toBe(0);
  });

  it("waits for the last of several moves, each ended once", async () => {
    const endFirst = order.beginMove();
    const endSecond = order.beginMove();
    expect(order.revision()).toBe(2);
    let answer: number | undefined;
    void order.waitMoves().then((revision) => (answer = revision));

    endFirst();
    endFirst();
    await flush();
    expect(answer).toBeUndefined();
    expect(order.revision()).toBe(3);

    endSecond();
    await flush();
    expect(answer).toBe(4);
    endSecond();
    expect(order.revision()).toBe(4);
  });

  it("keeps waiting when a new move begins as the last one ends", async () => {
    const endFirst = order.beginMove();
    let answer: number | undefined;
    void order.waitMoves().then((revision) => (answer = revision));
    endFirst();
    const endSecond = order.beginMove();
    await flush();
    expect(answer).toBeUndefined();
    endSecond();
    await flush();
    expect(answer).toBe(4);
  });
});
