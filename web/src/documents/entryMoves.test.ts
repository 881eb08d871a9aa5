// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { relinkNoteLimit } from "./entryMoves";
import { contentFingerprint } from "./noteTabs";
import { pendingMovesOf } from "./pendingMoves";
import { setUpStore, type StoreHarness } from "./testing/storeHarness";
import { TreeOrder } from "./treeOrder";

// The sidebar order is another object's business; here only its calls around the rename count.
const treeLog: string[] = [];
beforeEach(() => {
  const { beginMove, moveEntry } = TreeOrder.prototype;
  vi.spyOn(TreeOrder.prototype, "beginMove").mockImplementation(function (this: TreeOrder) {
    treeLog.push("begin");
    const end = beginMove.call(this);
    return () => {
      treeLog.push("end");
      end();
    };
  });
  vi.spyOn(TreeOrder.prototype, "moveEntry").mockImplementation(function (this: TreeOrder, from, to, isDir) {
    treeLog.push(`order ${from} -> ${to} ${isDir}`);
    moveEntry.call(this, from, to, isDir);
  });
});

const notes = "/home/ana/Notas";
const n = (path: string): string => `${notes}/${path}`;

let page: StoreHarness;
afterEach(() => {
  page.tearDown();
  treeLog.length = 0;
  vi.useRealTimers();
});

function movedEvents(): Array<[string, string, boolean]> {
  return page.events.flatMap((e) =>
    e.kind === "moved" ? [[e.from, e.to, e.isDirectory] as [string, string, boolean]] : [],
  );
}

describe("relocateEntry: a note and its attachments folder", () => {
  const files = {
    [n("a.md")]: "![](a_files/x.png)",
    [n("a_files/x.png")]: "png",
    [n("c.md")]: "[n](a.md) ![](a_files/x.png)",
  };
  it.each([
    {
      case: "a rename carries a_files to b_files",
      to: "b.md",
      more: {},
      failRename: false,
      folder: "b_files",
      note: "![](b_files/x.png)",
      other: "[n](b.md) ![](b_files/x.png)",
    },
    {
      case: "a target folder with its own a_files leaves the note's behind",
      to: "sub/a.md",
      more: { [n("sub/a_files/y.png")]: "otro" },
      failRename: false,
      folder: "a_files",
      note: "![](../a_files/x.png)",
      other: "[n](sub/a.md) ![](a_files/x.png)",
    },
    {
      case: "a change of letter case alone renames a_files to A_files",
      to: "A.md",
      more: {},
      failRename: false,
      folder: "A_files",
      note: "![](A_files/x.png)",
      other: "[n](A.md) ![](A_files/x.png)",
    },
    {
      case: "a failed rename of a_files leaves it and its links where they are",
      to: "b.md",
      more: {},
      failRename: true,
      folder: "a_files",
      note: "![](a_files/x.png)",
      other: "[n](b.md) ![](a_files/x.png)",
    },
  ])("$case", async ({ to, more, failRename, folder, note, other }) => {
    page = setUpStore({ ...files, ...more }, notes);
    if (failRename) page.fs.fail("rename", n("a_files"), "Permission denied (os error 13)");
    vi.spyOn(console, "warn").mockImplementation(() => undefined);

    expect(await page.state().relocateEntry(n("a.md"), n(to), false)).toBe(1);

    expect(page.fs.has(n("a.md"))).toBe(false);
    expect(page.fs.text(n(to))).toBe(note);
    expect(page.fs.text(n(`${folder}/x.png`))).toBe("png");
    if (folder !== "a_files") expect(page.fs.has(n("a_files"))).toBe(false);
    expect(page.fs.text(n("c.md"))).toBe(other);
    const expected: Array<[string, string, boolean]> = [[n("a.md"), n(to), false]];
    if (folder !== "a_files") expected.push([n("a_files"), n(folder), true]);
    expect(movedEvents()).toEqual(expected);
    expect(treeLog).toEqual(["begin", `order ${n("a.md")} -> ${n(to)} false`, "end"]);
  });

  it("fails with the rename's error and changes nothing when the name is taken", async () => {
    page = setUpStore({ ...files, [n("b.md")]: "ya estaba" }, notes);
    const before = page.fs.files().map((path) => [path, page.fs.text(path)]);

    await expect(page.state().relocateEntry(n("a.md"), n("b.md"), false)).rejects.toThrow(
      "Ya hay algo con ese nombre ahí.",
    );

    expect(page.fs.files().map((path) => [path, page.fs.text(path)])).toEqual(before);
    expect(page.events).toEqual([]);
    expect(treeLog).toEqual(["begin", "end"]);
  });
});

describe("relocateEntry: a folder", () => {
  const from = n("proyectos");
  const to = n("archivo/proyectos");
  const pText = "[raíz](../raiz.md)\nuno\n";
  const qText = "# q\n- [p](p.md)";
  const indexText = "[p](proyectos/p.md)\nuno";

  it("moves the open documents, their layouts and remembered ids, and relinks what points in or out", async () => {
    page = setUpStore(
      { [n("proyectos/p.md")]: pText, [n("proyectos/q.md")]: qText, [n("raiz.md")]: "", [n("indice.md")]: indexText },
      notes,
    );
    page.fs.makeFolder(n("archivo"));
    await page.state().openPath(n("proyectos/p.md"));
    const id = page.active().id;
    page.state().updateIndentLevels(id, [{ from: 19, level: 2 }]);
    page.docs.store.setState((state) => ({
      layoutsByPath: {
        ...state.layoutsByPath,
        [n("proyectos/q.md")]: {
          fingerprint: contentFingerprint(qText),
          indentLevels: [{ from: 0, level: 1 }],
          version: 3,
        },
        [n("indice.md")]: { fingerprint: contentFingerprint(indexText), indentLevels: [{ from: 20, level: 1 }] },
      },
    }));
    let pendingDuringUpdate: unknown;
    page.docs.store.subscribe((state, previous) => {
      const tab = state.tabs.find((t) => t.id === id);
      if (tab && tab.path !== previous.tabs.find((t) => t.id === id)?.path) pendingDuringUpdate = pendingMovesOf(id);
    });

    expect(await page.state().relocateEntry(from, to, true)).toBe(1);

    const moved = "[raíz](../../raiz.md)\nuno\n";
    expect(page.fs.text(`${to}/p.md`)).toBe(moved);
    expect(page.fs.text(`${to}/q.md`)).toBe(qText);
    expect(page.fs.text(n("indice.md"))).toBe("[p](archivo/proyectos/p.md)\nuno");
    expect(pendingDuringUpdate).toEqual([{ from, to }]);
    expect(pendingMovesOf(id)).toBeUndefined();
    expect(page.active()).toMatchObject({
      id,
      path: `${to}/p.md`,
      title: "p.md",
      content: moved,
      dirty: false,
      disk: contentFingerprint(moved),
      indentLevels: [{ from: 22, level: 2 }],
    });
    const layouts = page.state().layoutsByPath;
    expect(Object.keys(layouts).filter((path) => path.startsWith(`${from}/`))).toEqual([]);
    expect(layouts[`${to}/p.md`]).toEqual({
      fingerprint: contentFingerprint(moved),
      indentLevels: [{ from: 22, level: 2 }],
      version: 3,
    });
    expect(layouts[`${to}/q.md`]).toEqual({
      fingerprint: contentFingerprint(qText),
      indentLevels: [{ from: 0, level: 1 }],
      version: 3,
    });
    expect(layouts[n("indice.md")]).toEqual({
      fingerprint: contentFingerprint("[p](archivo/proyectos/p.md)\nuno"),
      indentLevels: [{ from: 28, level: 1 }],
    });
    expect(page.docs.tabIds.of(`${to}/p.md`)).toBe(id);
    expect(page.docs.tabIds.of(n("proyectos/p.md"))).toBeUndefined();
    expect(movedEvents()).toEqual([[from, to, true]]);
    expect(treeLog).toEqual(["begin", `order ${from} -> ${to} true`, "end"]);
  });
});

describe("relocateEntry: open documents whose links changed", () => {
  it("makes a clean document dirty, and autosaves it, when its file could not be rewritten", async () => {
    vi.useFakeTimers();
    page = setUpStore({ [n("a.md")]: "", [n("c.md")]: "[a](a.md)" }, notes);
    await page.state().openPath(n("c.md"));
    page.fs.fail("readTextFile", n("c.md"), "Permission denied (os error 13)");

    expect(await page.state().relocateEntry(n("a.md"), n("b.md"), false)).toBe(1);

    expect(page.fs.text(n("c.md"))).toBe("[a](a.md)");
    expect(page.tabAt(n("c.md"))).toMatchObject({ content: "[a](b.md)", dirty: true });
    expect(vi.mocked(console.error)).toHaveBeenCalledWith(
      "No pude corregir los enlaces de otra nota:",
      expect.anything(),
    );
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.fs.text(n("c.md"))).toBe("[a](b.md)");
    expect(page.tabAt(n("c.md"))?.dirty).toBe(false);
  });

  it("keeps a background document's unsaved text, and its next save takes the rewritten file for its own", async () => {
    vi.useFakeTimers();
    page = setUpStore({ [n("a.md")]: "", [n("c.md")]: "[a](a.md)", [n("d.md")]: "" }, notes);
    await page.state().openPath(n("c.md"));
    const id = page.active().id;
    page.state().updateContent(id, "[a](a.md) y más");
    page.fs.fail("writeTextFile", n("c.md"), "No space left on device (os error 28)");
    await page.state().openPath(n("d.md"));
    expect(page.tabAt(n("c.md"))).toMatchObject({ dirty: true, failed: true });

    expect(await page.state().relocateEntry(n("a.md"), n("b.md"), false)).toBe(1);

    expect(page.fs.text(n("c.md"))).toBe("[a](b.md)");
    expect(page.tabAt(n("c.md"))).toMatchObject({
      content: "[a](b.md) y más",
      dirty: true,
      disk: contentFingerprint("[a](b.md)"),
    });
    expect(await page.state().saveTab(id)).toBe(true);
    expect(page.fs.text(n("c.md"))).toBe("[a](b.md) y más");
    expect(page.fs.files().filter((path) => path.includes("versión de afuera"))).toEqual([]);
  });
});

describe("relocateEntry: how many notes are examined", () => {
  it.each([
    { total: relinkNoteLimit, rewritten: relinkNoteLimit - 1, notice: false },
    { total: 2500, rewritten: relinkNoteLimit, notice: true },
  ])("with $total notes in the folder, $rewritten others are rewritten", async ({ total, rewritten, notice }) => {
    const others = Array.from({ length: total - 1 }, (_, i) => n(`otras/n${String(i).padStart(4, "0")}.md`));
    page = setUpStore(Object.fromEntries([[n("a.md"), ""], ...others.map((path) => [path, "[a](../a.md)"])]), notes);

    expect(await page.state().relocateEntry(n("a.md"), n("b.md"), false)).toBe(rewritten);

    const relinked = others.filter((path) => page.fs.text(path) === "[a](../b.md)");
    expect(relinked).toEqual(others.slice(0, rewritten));
    const warning =
      "Revisé los enlaces de las primeras 2000 notas de la carpeta; en las demás puede haber enlaces a «a» que ya no llegan.";
    expect(page.notices).toEqual(notice ? [warning] : []);
  });
});
