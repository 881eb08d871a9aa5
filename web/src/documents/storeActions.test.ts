// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "./createEditorStore";
import { contentFingerprint } from "./noteTabs";
import { setUpStore, type StoreHarness } from "./testing/storeHarness";

const notes = "/home/ana/Notas";

describe("EditorStore", () => {
  let page: StoreHarness;
  afterEach(() => {
    page.tearDown();
    vi.useRealTimers();
  });

  describe("hydrate", () => {
    it.each([
      ["no snapshot", undefined],
      ["the text null", "null"],
      ["broken JSON", '{"tabs":'],
    ])("with %s starts with one empty, clean, active document", (_, stored) => {
      if (stored !== undefined) window.localStorage.setItem("corvela_editor_tabs", stored);
      page = setUpStore();
      page.state().hydrate();
      const { tabs, activeTabId, vaultPath, sidebarOpen } = page.state();
      expect(tabs).toHaveLength(1);
      expect(tabs[0]).toMatchObject({
        path: null,
        title: "Sin título",
        content: "",
        dirty: false,
        indentModelVersion: 3,
      });
      expect(activeTabId).toBe(tabs[0]!.id);
      expect({ vaultPath, sidebarOpen }).toEqual({ vaultPath: null, sidebarOpen: true });
    });

    it("in a folder window reads that window's snapshot and keeps its folder", () => {
      window.localStorage.setItem("corvela_editor_tabs", JSON.stringify({ vaultPath: "/otra", tabs: [] }));
      window.__CORVELA_VENTANA__ = { carpeta: notes };
      try {
        page = setUpStore();
        page.state().hydrate();
        expect(page.state()).toMatchObject({ vaultPath: notes, sidebarOpen: true });
        page.state().setVault("/otra");
        expect(page.state().vaultPath).toBe(notes);
        expect(page.state().persist()).toBe(true);
        expect(window.localStorage.getItem(`corvela_editor_ventana_carpeta:${notes}`)).toContain(
          `"vaultPath":"${notes}"`,
        );
      } finally {
        delete window.__CORVELA_VENTANA__;
      }
    });

    it("gets back what persist wrote", () => {
      page = setUpStore({}, notes);
      const id = page.active().id;
      page.state().updateContent(id, "sin guardar");
      expect(page.state().persist()).toBe(true);
      const again = createEditorStore({ ownership: page.ownership });
      again.store.getState().hydrate();
      expect(again.store.getState()).toMatchObject({ vaultPath: notes, activeTabId: id });
      expect(again.store.getState().tabs).toEqual([
        {
          id,
          path: null,
          title: "Sin título",
          content: "sin guardar",
          dirty: true,
          indentLevels: [],
          indentModelVersion: 3,
        },
      ]);
    });
  });

  describe("persist", () => {
    it("answers false and changes nothing when the storage refuses", () => {
      page = setUpStore();
      vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
        throw new DOMException("full", "QuotaExceededError");
      });
      const before = page.state();
      expect(page.state().persist()).toBe(false);
      expect(page.state()).toBe(before);
    });

    it("writes the snapshot once, 400 ms after the last of four quick edits", () => {
      vi.useFakeTimers();
      page = setUpStore();
      const setItem = vi.spyOn(Storage.prototype, "setItem");
      const id = page.active().id;
      for (const text of ["a", "ab", "abc", "abcd"]) {
        page.state().updateContent(id, text);
        vi.advanceTimersByTime(300);
      }
      expect(setItem).not.toHaveBeenCalled();
      vi.advanceTimersByTime(99);
      expect(setItem).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(setItem).toHaveBeenCalledTimes(1);
      expect(setItem.mock.calls[0]![1]).toContain('"content":"abcd"');
    });
  });

  describe("edits", () => {
    beforeEach(() => {
      page = setUpStore({ [`${notes}/a.md`]: "hola" }, notes);
    });

    it("marks a document dirty only when its text changes, and never for indent levels", async () => {
      await page.state().openPath(`${notes}/a.md`);
      const id = page.active().id;
      page.state().updateContent(id, "hola");
      page.state().updateIndentLevels(id, [{ from: 0, level: 2 }]);
      expect(page.active()).toMatchObject({
        dirty: false,
        indentLevels: [{ from: 0, level: 2 }],
        indentModelVersion: 3,
      });
      expect(page.state().layoutsByPath[`${notes}/a.md`]).toEqual({
        fingerprint: contentFingerprint("hola"),
        indentLevels: [{ from: 0, level: 2 }],
        version: 3,
      });
      page.state().updateContent(id, "hola!");
      expect(page.active().dirty).toBe(true);
      expect(page.state().layoutsByPath[`${notes}/a.md`]!.fingerprint).toBe(contentFingerprint("hola!"));
      page.state().updateContent("nadie", "x");
      expect(page.state().tabs).toHaveLength(1);
    });

    it("replaces records instead of changing them, and tells listeners the new and the previous state", async () => {
      await page.state().openPath(`${notes}/a.md`);
      const before = page.state();
      const beforeTab = page.active();
      const listener = vi.fn();
      page.docs.store.subscribe(listener);
      page.state().updateContent(beforeTab.id, "otro");
      expect(beforeTab.content).toBe("hola");
      expect(listener).toHaveBeenCalledWith(page.state(), before);
      expect(page.state().tabs).not.toBe(before.tabs);
    });
  });

  describe("panels and folder", () => {
    it("hides the collection panel with the sidebar, and does not show it again with the sidebar", () => {
      page = setUpStore();
      page.state().setTessaroOpen(true);
      page.state().toggleSidebar();
      expect(page.state()).toMatchObject({ sidebarOpen: false, tessaroOpen: false });
      page.state().setSidebar(true);
      expect(page.state()).toMatchObject({ sidebarOpen: true, tessaroOpen: false });
      page.state().setTessaroOpen(true);
      page.state().setSidebar(true);
      expect(page.state().tessaroOpen).toBe(true);
      expect(JSON.parse(window.localStorage.getItem("corvela_editor_tabs")!).sidebarOpen).toBe(true);
    });

    it("writes the documents that waited for a notes folder once one is chosen", async () => {
      page = setUpStore();
      page.fs.makeFolder(notes);
      const id = page.active().id;
      page.state().updateContent(id, "esperaba");
      expect(await page.state().saveTab(id)).toBe(false);
      expect(page.fs.files()).toEqual([]);
      page.state().setVault(notes);
      await vi.waitFor(() => expect(page.fs.text(`${notes}/Sin título.md`)).toBe("esperaba"));
      expect(page.active()).toMatchObject({ path: `${notes}/Sin título.md`, dirty: false });
    });
  });
});
