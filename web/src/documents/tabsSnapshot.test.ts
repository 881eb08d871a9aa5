import { describe, expect, it } from "vitest";
import { contentFingerprint, type NoteTab } from "./noteTabs";
import { restoreSnapshot, snapshotText, tabsStorageKey, vaultPathOfSnapshot } from "./tabsSnapshot";

const stored = (snapshot: unknown): string => JSON.stringify(snapshot);

function expectOneEmptyDocument(state: ReturnType<typeof restoreSnapshot>): void {
  expect(state.tabs).toHaveLength(1);
  const [tab] = state.tabs;
  expect(tab).toMatchObject({ path: null, title: "Sin título", content: "", dirty: false, indentModelVersion: 3 });
  expect(state.activeTabId).toBe(tab!.id);
}

describe("restoreSnapshot of broken snapshots", () => {
  it.each([
    ["no snapshot", null],
    ["the text null", "null"],
    ["broken JSON", '{"tabs": ['],
    ["a number", "7"],
    ["a list", "[]"],
    ["tabs that are no list", stored({ tabs: "x" })],
    ["tabs that are no records", stored({ tabs: [null, 3, "t"] })],
  ])("with %s gives one empty, clean, active document", (_, text) => {
    const state = restoreSnapshot(text, null);
    expectOneEmptyDocument(state);
    expect(state).toMatchObject({ vaultPath: null, sidebarOpen: true, layoutsByPath: {} });
  });

  it("in a folder window keeps that folder and the sidebar open over anything stored", () => {
    expect(restoreSnapshot("broken", "/home/ana/Clase")).toMatchObject({
      vaultPath: "/home/ana/Clase",
      sidebarOpen: true,
    });
    const text = stored({ vaultPath: "/otra", sidebarOpen: false, tabs: [] });
    expect(restoreSnapshot(text, "/home/ana/Clase")).toMatchObject({ vaultPath: "/home/ana/Clase", sidebarOpen: true });
  });
});

describe("restoreSnapshot of stored tabs", () => {
  it("fills in what a stored tab lacks", () => {
    const text = stored({
      vaultPath: "/n",
      sidebarOpen: false,
      activeTabId: "a",
      tabs: [
        { id: "a", path: "/n/Plan.md", content: "hola", indentModelVersion: "3" },
        { id: "", path: null, content: "nuevo", indentLevels: "x", indentModelVersion: 1 },
        { id: "c", path: "/n/c.md", content: "x", dirty: true, folder: "", indentModelVersion: 2 },
      ],
    });
    const state = restoreSnapshot(text, null);
    expect(state.vaultPath).toBe("/n");
    expect(state.sidebarOpen).toBe(false);
    const [a, b, c] = state.tabs;
    expect(a).toEqual({
      id: "a",
      path: "/n/Plan.md",
      title: "Plan.md",
      content: "hola",
      dirty: false,
      disk: contentFingerprint("hola"),
      indentLevels: [],
    });
    expect(b).toMatchObject({ path: null, title: "Sin título", content: "nuevo", dirty: false, indentLevels: [] });
    expect(b!.id).not.toBe("");
    expect(b).not.toHaveProperty("indentModelVersion");
    // A dirty tab without a stored fingerprint keeps none: its file's text is unknown.
    expect(c).toEqual({
      id: "c",
      path: "/n/c.md",
      title: "c.md",
      content: "x",
      dirty: true,
      indentLevels: [],
      indentModelVersion: 2,
    });
  });

  it("makes the first tab active when the stored id names none, dropping clean tabs left behind", () => {
    const text = stored({
      activeTabId: "nadie",
      tabs: [
        { id: "a", path: "/n/a.md", content: "a" },
        { id: "b", path: "/n/b.md", content: "b" },
        { id: "c", path: "/n/c.md", content: "c", dirty: true },
      ],
    });
    const state = restoreSnapshot(text, null);
    expect(state.activeTabId).toBe("a");
    expect(state.tabs.map((t) => t.id)).toEqual(["a", "c"]);
  });

  it("keeps only layouts and levels it can read", () => {
    const text = stored({
      tabs: [],
      layoutsByPath: {
        "/n/a.md": {
          fingerprint: "1:x",
          indentLevels: [
            { from: 0, level: 1 },
            { from: 2.5, level: 1 },
            { from: 3, level: "2" },
            { from: 4, level: 2 },
          ],
          version: 3,
        },
        "/n/b.md": { fingerprint: "1:y", indentLevels: [], version: 2 },
        "/n/c.md": { fingerprint: 5, indentLevels: [] },
        "/n/d.md": { fingerprint: "1:z", indentLevels: {} },
        "/n/e.md": null,
      },
    });
    expect(restoreSnapshot(text, null).layoutsByPath).toEqual({
      "/n/a.md": {
        fingerprint: "1:x",
        indentLevels: [
          { from: 0, level: 1 },
          { from: 4, level: 2 },
        ],
        version: 3,
      },
      "/n/b.md": { fingerprint: "1:y", indentLevels: [] },
    });
  });
});

describe("snapshotText", () => {
  it("writes members in order, leaves out absent ones and the failure mark, and adds documents being deleted", () => {
    const tab: NoteTab = {
      id: "a",
      path: null,
      title: "Sin título",
      content: "x",
      dirty: false,
      failed: true,
      folder: "/n",
    };
    const deleting: NoteTab = {
      id: "d",
      path: "/n/d.md",
      title: "d.md",
      content: "",
      dirty: true,
      indentLevels: [],
      indentModelVersion: 3,
    };
    const text = snapshotText(
      { vaultPath: "/n", sidebarOpen: true, activeTabId: "a", tabs: [tab], layoutsByPath: {} },
      [deleting],
    );
    expect(text).toBe(
      '{"vaultPath":"/n","sidebarOpen":true,"activeTabId":"a","tabs":[' +
        '{"id":"a","path":null,"title":"Sin título","content":"x","dirty":false,"folder":"/n"},' +
        '{"id":"d","path":"/n/d.md","title":"d.md","content":"","dirty":true,"indentLevels":[],"indentModelVersion":3}' +
        '],"layoutsByPath":{}}',
    );
    expect(restoreSnapshot(text, null).tabs.map((t) => t.id)).toEqual(["a", "d"]);
  });

  it("keys a folder window's snapshot by its folder", () => {
    expect(tabsStorageKey(null)).toBe("corvela_editor_tabs");
    expect(tabsStorageKey("/home/ana/Clase")).toBe("corvela_editor_ventana_carpeta:/home/ana/Clase");
  });

  it.each([
    [stored({ vaultPath: "/n" }), "/n"],
    [stored({ vaultPath: "" }), null],
    [stored({ vaultPath: 3 }), null],
    ["{", null],
    [null, null],
  ])("reads the main window's notes folder from %j as %j", (text, vault) => {
    expect(vaultPathOfSnapshot(text)).toBe(vault);
  });
});
