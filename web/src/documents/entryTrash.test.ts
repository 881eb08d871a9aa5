// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { contentFingerprint, type NoteTab } from "./noteTabs";
import { setUpStore, type StoreHarness } from "./testing/storeHarness";
import { TreeOrder } from "./treeOrder";

const forgotten: string[] = [];
beforeEach(() => {
  const { forgetEntry } = TreeOrder.prototype;
  vi.spyOn(TreeOrder.prototype, "forgetEntry").mockImplementation(function (this: TreeOrder, path, isDir) {
    forgotten.push(`${path} ${isDir}`);
    forgetEntry.call(this, path, isDir);
  });
});

const notes = "/home/ana/Notas";
const n = (path: string): string => `${notes}/${path}`;
const refusal = "No se pudo mandar a la Papelera. No se borró nada.";

let page: StoreHarness;
afterEach(() => {
  page.tearDown();
  forgotten.length = 0;
});

function removedEvents(): Array<[string, boolean]> {
  return page.events.flatMap((e) => (e.kind === "removed" ? [[e.path, e.isDirectory] as [string, boolean]] : []));
}

describe("trashEntry: a note", () => {
  it.each([
    { case: "takes a_files along when no other note shares its name", twin: null, attachments: true },
    { case: "leaves a_files for a.txt beside it", twin: "a.txt", attachments: false },
    {
      case: "takes a_files along past A.txt, whose own folder would be A_files here",
      twin: "A.txt",
      attachments: true,
    },
  ])("$case", async ({ twin, attachments }) => {
    page = setUpStore({ [n("a.md")]: "", [n("a_files/x.png")]: "png", ...(twin ? { [n(twin)]: "" } : {}) }, notes);

    await page.state().trashEntry(n("a.md"), false);

    expect(page.trashed).toEqual(attachments ? [n("a.md"), n("a_files")] : [n("a.md")]);
    expect(removedEvents()).toEqual(
      attachments
        ? [
            [n("a.md"), false],
            [n("a_files"), true],
          ]
        : [[n("a.md"), false]],
    );
    expect(page.fs.has(n("a_files/x.png"))).toBe(!attachments);
    expect(forgotten).toEqual([`${n("a.md")} false`]);
  });

  it.each([
    ["the notes folder itself", notes, notes],
    ["an entry outside the notes folder", "/home/ana/otra/x.md", notes],
    ["anything without a notes folder", n("a.md"), null],
  ])("refuses %s", async (_, path, vault) => {
    page = setUpStore({ [n("a.md")]: "", "/home/ana/otra/x.md": "" }, vault);
    if (vault === null) page.fs.makeFolder(notes);

    await expect(page.state().trashEntry(path, path === notes)).rejects.toThrow(
      "Solo se borra lo que está en la carpeta de notas.",
    );

    expect(page.shell.calls.filter((c) => c.cmd === "editor_trash_entry")).toEqual([]);
    expect(page.fs.files()).toEqual([n("a.md"), "/home/ana/otra/x.md"]);
  });
});

describe("trashEntry: a folder with open documents", () => {
  const folder = n("proyectos");
  const p = n("proyectos/p.md");
  const q = n("proyectos/q.md");

  /** p.md open, active and typed into; q.md in the background with unsaved text. */
  async function withDocuments(): Promise<{ pId: string; background: NoteTab }> {
    page = setUpStore({ [p]: "p viejo", [q]: "q viejo", [n("fuera.md")]: "" }, notes);
    await page.state().openPath(p);
    const pId = page.active().id;
    page.state().updateContent(pId, "p nuevo");
    const background: NoteTab = {
      id: "q-id",
      path: q,
      title: "q.md",
      content: "q sin guardar",
      dirty: true,
      disk: contentFingerprint("q viejo"),
    };
    page.docs.store.setState((state) => ({ tabs: [...state.tabs, background] }));
    return { pId, background };
  }

  it("saves them, holds them aside while the bin works, and forgets them once it has the folder", async () => {
    const { pId } = await withDocuments();
    const bin = page.commands.editor_trash_entry!;
    const seen: Record<string, unknown> = {};
    page.commands.editor_trash_entry = (args) => {
      seen.files = [page.fs.text(p), page.fs.text(q)];
      seen.tabs = page.state().tabs.map((tab) => [tab.title, tab.content, tab.dirty]);
      seen.held = page.docs.deletion.tabs.map((tab) => tab.id);
      void page.state().openPath(q);
      seen.activeAfterOpen = page.active().title;
      page.state().persist();
      seen.snapshotKeepsThem = ["p nuevo", "q sin guardar"].every((text) =>
        window.localStorage.getItem("corvela_editor_tabs")!.includes(text),
      );
      return bin(args);
    };

    await page.state().trashEntry(folder, true);

    expect(seen).toEqual({
      files: ["p nuevo", "q sin guardar"],
      tabs: [["Sin título", "", false]],
      held: [pId, "q-id"],
      activeAfterOpen: "Sin título",
      snapshotKeepsThem: true,
    });
    expect(page.trashed).toEqual([folder]);
    expect(page.fs.has(n("fuera.md"))).toBe(true);
    expect(page.state().tabs).toHaveLength(1);
    expect(page.active()).toMatchObject({
      path: null,
      title: "Sin título",
      content: "",
      dirty: false,
      indentModelVersion: 3,
    });
    expect(page.active().id).not.toBe(pId);
    expect(Object.keys(page.state().layoutsByPath).filter((path) => path.startsWith(`${folder}/`))).toEqual([]);
    expect(page.docs.tabIds.of(p)).toBeUndefined();
    expect({ path: page.docs.deletion.path, tabs: page.docs.deletion.tabs }).toEqual({ path: null, tabs: [] });
    expect(page.docs.timers.idle.size + page.docs.timers.maxWait.size).toBe(0);
    expect(removedEvents()).toEqual([[folder, true]]);
    expect(forgotten).toEqual([`${folder} true`]);
  });

  it.each([
    {
      case: "the bin refuses",
      arrange: () => {
        page.commands.editor_trash_entry = () => {
          throw refusal;
        };
      },
      error: refusal,
      // Its text was saved before the bin was asked: the file holds it now.
      qFile: "q sin guardar",
    },
    {
      case: "a save inside fails",
      arrange: () => page.fs.fail("writeTextFile", q, "No space left on device (os error 28)"),
      error: "No space left on device (os error 28)",
      qFile: "q viejo",
    },
  ])("puts the documents back as they were when $case", async ({ arrange, error, qFile }) => {
    const { pId, background } = await withDocuments();
    arrange();

    await expect(page.state().trashEntry(folder, true)).rejects.toThrow(error);

    expect(page.fs.has(folder)).toBe(true);
    expect(page.state().activeTabId).toBe(pId);
    expect(page.state().tabs.map((tab) => [tab.id, tab.content, tab.dirty])).toEqual([
      [pId, "p nuevo", false],
      [background.id, "q sin guardar", true],
    ]);
    expect(page.fs.text(q)).toBe(qFile);
    expect(page.tabAt(q)?.disk).toBe(contentFingerprint(qFile));
    expect({ path: page.docs.deletion.path, tabs: page.docs.deletion.tabs }).toEqual({ path: null, tabs: [] });
    expect(removedEvents()).toEqual([]);
    expect(forgotten).toEqual([]);
    const snapshot = JSON.parse(window.localStorage.getItem("corvela_editor_tabs")!) as { tabs: NoteTab[] };
    expect(snapshot.tabs.map((tab) => tab.id)).toEqual([pId, background.id]);
  });

  it("keeps a placeholder that was typed into while the bin worked", async () => {
    const { pId } = await withDocuments();
    page.commands.editor_trash_entry = () => {
      page.state().updateContent(page.active().id, "escrito mientras tanto");
      throw refusal;
    };

    await expect(page.state().trashEntry(folder, true)).rejects.toThrow(refusal);

    expect(page.state().activeTabId).toBe(pId);
    expect(page.state().tabs.map((tab) => tab.content)).toEqual(["escrito mientras tanto", "p nuevo", "q sin guardar"]);
  });
});
