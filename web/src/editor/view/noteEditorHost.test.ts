// @vitest-environment jsdom
import { EditorSelection, Text } from "@codemirror/state";
import { isolateHistory, redo, undo, undoDepth } from "@codemirror/commands";
import { foldEffect, foldedRanges } from "@codemirror/language";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { NoteTab } from "../../documents/noteTabs";
import { setUpStore, type StoreHarness } from "../../documents/testing/storeHarness";
import { ringSize } from "./cursorRing";
import { imageNotePathField } from "../links";
import { levelPairs, stateStr } from "../testing/editorFixture";
import { NoteEditorHost, type MenuCallbacks } from "./noteEditorHost";
import { noteLinesOf } from "../lines";

let h: StoreHarness;
let element: HTMLElement;
let host: NoteEditorHost;
let menus: { context: [number, number][]; quick: [number, number][] };

function tab(id: string, content: string, extra: Partial<NoteTab> = {}): NoteTab {
  return {
    id,
    path: `/home/ana/Notas/${id}.md`,
    title: `${id}.md`,
    content,
    dirty: false,
    indentModelVersion: 3,
    indentLevels: [],
    ...extra,
  };
}

function setTabs(tabs: NoteTab[], activeTabId: string | null = tabs[0]?.id ?? null): void {
  h.docs.store.setState({ tabs, activeTabId });
}

function replaceTab(id: string, change: Partial<NoteTab>): void {
  h.docs.store.setState((state) => ({ tabs: state.tabs.map((t) => (t.id === id ? { ...t, ...change } : t)) }));
}

const view = () => host.view!;
const storeTab = (id: string) => h.state().tabs.find((t) => t.id === id)!;

beforeEach(() => {
  h = setUpStore();
  element = document.createElement("div");
  document.body.append(element);
  menus = { context: [], quick: [] };
  const callbacks: MenuCallbacks = {
    onContextMenu: (x, y) => void menus.context.push([x, y]),
    onQuickMenu: (x, y) => void menus.quick.push([x, y]),
  };
  host = new NoteEditorHost(
    element,
    {
      store: h.docs.store,
      pendingMovesOf: () => undefined,
      opener: {
        inShell: () => false,
        linkTargetExists: async () => true,
        openPath: async () => {},
        openWithSystem: async () => {},
        notify: () => {},
      },
      cursorNoticeEnabled: () => true,
      enqueueFileWork: (task) => h.docs.queue.enqueue(task),
      clipboard: { execCommand: () => false, clipboard: undefined, inShell: () => false, notify: () => {} },
    },
    () => callbacks,
  );
});

afterEach(() => {
  host.destroy();
  h.tearDown();
  document.body.replaceChildren();
});

describe("showing a note", () => {
  describe("an older model's levels", () => {
    let runFrame: () => void;
    const afterFrame = () => new Promise((done) => setTimeout(done, 0));
    beforeEach(() => {
      const frames: FrameRequestCallback[] = [];
      vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
      runFrame = () => frames.splice(0).forEach((callback) => callback(performance.now()));
    });
    afterEach(() => vi.restoreAllMocks());

    it("are shown at once and reach the store as version 3 in one change after the first frame", async () => {
      setTabs([tab("a", "## A\nuno\ndos", { indentModelVersion: 2 })]);
      let changes = 0;
      h.docs.store.subscribe(() => changes++);
      host.show("a");
      expect(view().state.doc.toString()).toBe("## A\nuno\ndos");
      expect(levelPairs(view().state)).toEqual([
        [2, 2],
        [3, 2],
      ]);
      // Nothing in the store changes, so nothing else on the page draws again, before the note is drawn.
      runFrame();
      await afterFrame();
      expect(changes).toBe(0);
      runFrame();
      await afterFrame();
      expect(changes).toBe(1);
      expect(storeTab("a")).toMatchObject({
        indentModelVersion: 3,
        indentLevels: [
          { from: 5, level: 2 },
          { from: 9, level: 2 },
        ],
      });
    });

    it("reach the store when the note is left before its first frame", () => {
      setTabs([tab("a", "## A\nuno", { indentModelVersion: 2 }), tab("b", "dos")]);
      host.show("a");
      host.show("b");
      expect(storeTab("a")).toMatchObject({ indentModelVersion: 3, indentLevels: [{ from: 5, level: 2 }] });
    });

    it("reach the store moved with an edit made before them", async () => {
      setTabs([tab("a", "## A\nuno", { indentModelVersion: 2 })]);
      host.show("a");
      view().dispatch({ changes: { from: 5, insert: "cero\n" } });
      runFrame();
      runFrame();
      await afterFrame();
      expect(storeTab("a")).toMatchObject({ content: "## A\ncero\nuno", indentModelVersion: 3 });
      expect(storeTab("a").indentLevels).toEqual(
        levelPairs(view().state).map(([line, level]) => ({ from: view().state.doc.line(line).from, level })),
      );
      expect(storeTab("a").indentLevels).toContainEqual({ from: 10, level: 2 });
    });

    it("are those of the newer text the store gave meanwhile, not those of the text shown first", async () => {
      setTabs([tab("a", "## A\nuno", { indentModelVersion: 2 })]);
      host.show("a");
      replaceTab("a", { content: "otro\n## A\nuno", indentLevels: [], indentModelVersion: 2 });
      runFrame();
      runFrame();
      await afterFrame();
      expect(storeTab("a")).toMatchObject({
        content: "otro\n## A\nuno",
        indentModelVersion: 3,
        indentLevels: [{ from: 10, level: 2 }],
      });
    });
  });

  it("reads an older model's note line by line once: the levels and the editor share one pass", () => {
    setTabs([tab("a", "# A\nuno\n:::pill [ ] B\n  dos\n## C\ntres", { indentModelVersion: 2 })]);
    const before = noteLinesOf(Text.of([""])).serial;
    host.show("a");
    expect(noteLinesOf(view().state.doc).serial).toBe(before + 1);
    expect(levelPairs(view().state)).toEqual([
      [2, 1],
      [3, 1],
      [4, 1],
      [6, 2],
    ]);
  });

  it("keeps a note's CR LF line ends through an edit", () => {
    setTabs([tab("a", "uno\r\ndos")]);
    host.show("a");
    view().dispatch({ changes: { from: 0, insert: "¡" } });
    expect(storeTab("a").content).toBe("¡uno\r\ndos");
  });

  it("gives the editor the focus in the view's first frame, also when asked before it, unless a rename came first", () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const runFrame = () => frames.splice(0).forEach((callback) => callback(performance.now()));
    const blur = () => (document.activeElement as HTMLElement | null)?.blur();
    setTabs([tab("a", "uno"), tab("b", "dos")]);
    host.show("a");
    host.focus();
    expect(view().hasFocus).toBe(false);
    runFrame();
    expect(view().hasFocus).toBe(true);
    // Once drawn, a request is answered at once.
    blur();
    host.focus();
    expect(view().hasFocus).toBe(true);

    // A rename going on when the note is shown keeps the focus, unless the editor is asked for.
    blur();
    document.documentElement.classList.add("tree-renaming");
    host.show("b");
    runFrame();
    expect(view().hasFocus).toBe(false);
    host.show("a");
    host.focus();
    runFrame();
    expect(view().hasFocus).toBe(true);
    document.documentElement.classList.remove("tree-renaming");
    vi.restoreAllMocks();
  });

  it("shows nothing without an active note", () => {
    host.show(null);
    expect(host.view).toBeNull();
    expect(element.childElementCount).toBe(0);
  });

  it("writes every edit back: the whole text first, then the levels", () => {
    setTabs([tab("a", "uno", { indentLevels: [{ from: 0, level: 2 }] })]);
    host.show("a");
    const order: string[] = [];
    h.docs.store.subscribe((state, previous) => {
      const now = state.tabs[0]!;
      const before = previous.tabs[0]!;
      if (now.content !== before.content) order.push(`content ${JSON.stringify(now.content)}`);
      if (now.indentLevels !== before.indentLevels) order.push(`levels ${JSON.stringify(now.indentLevels)}`);
    });
    view().dispatch({ changes: { from: 3, insert: "\ndos" } });
    expect(order).toEqual(['content "uno\\ndos"', 'levels [{"from":0,"level":2},{"from":4,"level":2}]']);
    expect(storeTab("a").dirty).toBe(true);
  });
});

describe("leaving and coming back", () => {
  it("keeps the undo history, the selection and the folds of a note left and shown again", () => {
    setTabs([tab("a", "uno\n  dos\n  tres"), tab("b", "otra", { dirty: true })]);
    host.show("a");
    view().dispatch({ changes: { from: 0, insert: "x" }, selection: EditorSelection.cursor(2) });
    view().dispatch({ effects: foldEffect.of({ from: 4, to: 14 }) });
    host.show("b");
    expect(view().state.doc.toString()).toBe("otra");
    host.show("a");
    expect(stateStr(view().state).split("\n")[0]).toBe("xu|no");
    expect(foldedRanges(view().state).size).toBe(1);
    undo(view());
    expect(view().state.doc.toString()).toBe("uno\n  dos\n  tres");
  });

  it("leaves a note without updating its view, an edited one with its undo step closed", () => {
    setTabs([tab("a", "uno"), tab("b", "dos")]);
    host.show("a");
    const untouched = vi.spyOn(view(), "dispatch");
    host.show("b");
    expect(untouched).not.toHaveBeenCalled();
    view().dispatch({ changes: { from: 3, insert: "s" } });
    const edited = vi.spyOn(view(), "dispatch");
    host.show("a");
    expect(edited).not.toHaveBeenCalled();
    host.show("b");
    // At once after coming back, the next edit would join the last one, were it not closed.
    view().dispatch({ changes: { from: 4, insert: "!" } });
    undo(view());
    expect(view().state.doc.toString()).toBe("doss");
  });

  it("does not reuse a cached state whose text differs from the note's", () => {
    setTabs([tab("a", "uno"), tab("b", "dos", { dirty: true })]);
    host.show("a");
    view().dispatch({ changes: { from: 0, insert: "x" } });
    host.show("b");
    h.docs.store.setState((state) => ({
      tabs: state.tabs.map((t) => (t.id === "a" ? { ...t, content: "otro texto" } : t)),
    }));
    host.show("a");
    expect(view().state.doc.toString()).toBe("otro texto");
    expect(undoDepth(view().state)).toBe(0);
  });
});

describe("changes made by the store", () => {
  it("a clean note takes new text as one change over the differing middle, with no undo step left", () => {
    setTabs([tab("a", "uno dos tres")]);
    host.show("a");
    view().dispatch({ changes: { from: 0, insert: "¡" } });
    replaceTab("a", { dirty: false, content: "¡uno dos tres" });
    view().dispatch({ selection: EditorSelection.cursor(13) });
    const dispatch = vi.spyOn(view(), "dispatch");
    replaceTab("a", { content: "¡uno DOS tres", indentLevels: [], indentModelVersion: 3 });
    expect(dispatch.mock.calls[0]![0]).toMatchObject({ changes: { from: 5, to: 8, insert: "DOS" } });
    expect(view().state.doc.toString()).toBe("¡uno DOS tres");
    expect(view().state.selection.main.head).toBe(13);
    expect(undoDepth(view().state)).toBe(0);
  });

  it("a dirty note is never overwritten", () => {
    setTabs([tab("a", "mío")]);
    host.show("a");
    view().dispatch({ changes: { from: 3, insert: "!" } });
    expect(storeTab("a").dirty).toBe(true);
    replaceTab("a", { content: "del disco" });
    expect(view().state.doc.toString()).toBe("mío!");
  });

  it("a note that is not shown takes the change in its cached state", () => {
    setTabs([tab("a", "uno"), tab("b", "otra", { dirty: true })]);
    host.show("a");
    host.show("b");
    replaceTab("a", { content: "uno y más", indentLevels: [{ from: 0, level: 1 }] });
    host.show("a");
    expect(view().state.doc.toString()).toBe("uno y más");
    expect(levelPairs(view().state)).toEqual([[1, 1]]);
  });

  it("a note saved for the first time takes its path without an undo step", () => {
    setTabs([tab("a", "nuevo", { path: null })]);
    host.show("a");
    expect(view().state.field(imageNotePathField)).toBeNull();
    replaceTab("a", { path: "/home/ana/Notas/nuevo.md" });
    expect(view().state.field(imageNotePathField)).toBe("/home/ana/Notas/nuevo.md");
    expect(undoDepth(view().state)).toBe(0);
  });

  it("a moved note shows its rewritten links, and its undo steps replay with them", () => {
    setTabs([tab("a", "[foto](img.png)\n")]);
    host.show("a");
    view().dispatch({ changes: { from: 16, insert: "uno" }, annotations: isolateHistory.of("full") });
    view().dispatch({ changes: { from: 19, insert: " dos" }, annotations: isolateHistory.of("full") });
    const levels = [{ from: 19, level: 2 }];
    replaceTab("a", { path: "/home/ana/Notas/sub/a.md", content: "[foto](../img.png)\nuno dos", indentLevels: levels });
    expect(view().state.doc.toString()).toBe("[foto](../img.png)\nuno dos");
    expect(view().state.field(imageNotePathField)).toBe("/home/ana/Notas/sub/a.md");
    expect(levelPairs(view().state)).toEqual([[2, 2]]);
    undo(view());
    expect(view().state.doc.toString()).toBe("[foto](../img.png)\nuno");
    undo(view());
    expect(view().state.doc.toString()).toBe("[foto](../img.png)\n");
  });

  it("a step undone before the move can still be redone, with its links rewritten", () => {
    setTabs([tab("a", "[foto](img.png)")]);
    host.show("a");
    view().dispatch({ changes: { from: 15, insert: " [otra](b.md)" } });
    undo(view());
    replaceTab("a", { path: "/home/ana/Notas/sub/a.md", content: "[foto](../img.png)" });
    redo(view());
    expect(view().state.doc.toString()).toBe("[foto](../img.png) [otra](../b.md)");
  });

  it("the text box is named after the note, and follows a new title shown or cached", () => {
    const name = () => host.view!.contentDOM.getAttribute("aria-label");
    setTabs([tab("a", "nuevo", { path: null, title: "Sin título" }), tab("b", "otra", { title: "\u202Eb.md" })]);
    host.show("a");
    expect(name()).toBe("Sin título");
    replaceTab("a", { path: "/home/ana/Notas/Clase.md", title: "Clase.md" });
    expect(name()).toBe("Clase");
    host.show("b");
    expect(name()).toBe("[U+202E]b");
    replaceTab("a", { path: "/home/ana/Notas/sub/Clase 2.md", title: "Clase 2.md" });
    host.show("a");
    expect(name()).toBe("Clase 2");
    expect(undoDepth(view().state)).toBe(0);
  });

  it("ignores a move whose rewrite does not give the store's text", () => {
    setTabs([tab("a", "[foto](img.png)")]);
    host.show("a");
    replaceTab("a", { path: "/home/ana/Notas/sub/a.md", content: "otra cosa" });
    expect(view().state.doc.toString()).toBe("[foto](img.png)");
  });
});

describe("right-click", () => {
  it("keeps the selection of before the press; Shift asks for the context menu, a plain click the quick menu", () => {
    setTabs([tab("a", "hola mundo")]);
    host.show("a");
    view().dispatch({ selection: EditorSelection.range(0, 4) });
    const content = view().contentDOM;
    const press = (shiftKey: boolean) => {
      const down = new MouseEvent("mousedown", {
        bubbles: true,
        cancelable: true,
        button: 2,
        clientX: 10,
        clientY: 20,
      });
      content.dispatchEvent(down);
      expect(down.defaultPrevented).toBe(true);
      view().dispatch({ selection: EditorSelection.cursor(7) });
      content.dispatchEvent(
        new MouseEvent("contextmenu", {
          bubbles: true,
          cancelable: true,
          button: 2,
          clientX: 11,
          clientY: 20,
          shiftKey,
        }),
      );
    };
    press(false);
    expect(view().state.selection.main).toMatchObject({ from: 0, to: 4 });
    press(true);
    expect(menus).toEqual({ quick: [[11, 20]], context: [[11, 20]] });
  });

  it("does not put the selection back when the pointer moved", () => {
    setTabs([tab("a", "hola mundo")]);
    host.show("a");
    view().dispatch({ selection: EditorSelection.range(0, 4) });
    view().contentDOM.dispatchEvent(
      new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 2, clientX: 10, clientY: 20 }),
    );
    view().dispatch({ selection: EditorSelection.cursor(7) });
    view().contentDOM.dispatchEvent(
      new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 14, clientY: 20 }),
    );
    expect(view().state.selection.main.head).toBe(7);
  });
});

describe("page requests", () => {
  const show = (doc: string) => {
    const cursor = doc.indexOf("|");
    setTabs([tab("a", doc.replace("|", ""))]);
    host.show("a");
    view().dispatch({ selection: EditorSelection.cursor(cursor) });
  };

  it("inserts dictated text with a blank after a letter and the body prefix on a pill's new lines", () => {
    show(":::pill [ ] T\n  nota|");
    host.insert("uno\r\ndos");
    expect(stateStr(view().state)).toBe(":::pill [ ] T\n  nota uno\n  dos|");
  });

  it("inserts dictated text on a header before the title without the body prefix", () => {
    show(":::pill [ ] |T\n  b");
    host.insert("a\nb ");
    expect(view().state.doc.line(1).text).toBe(":::pill [ ] a");
    expect(view().state.doc.line(2).text).toBe("  b T");
  });

  // [line with cursor, after]
  const checkboxes: [string, string][] = [
    ["- [ ] ta|rea", "- [ ] |tarea"],
    ["## Títu|lo", "## Título\n- [ ] |"],
    ["  * pu|nto", "  - [ ] pu|nto"],
    ["3. tr|es", "- [ ] tr|es"],
    ["  |texto", "  - [ ] |texto"],
  ];
  it.each(checkboxes)("makes %j a task", (before, after) => {
    show(before);
    host.insertCheckbox();
    expect(stateStr(view().state)).toBe(after);
  });

  // [before, after]
  const pills: [string, string][] = [
    ["uno\n|\ndos", "uno\n:::pill [ ] |\ndos"],
    ["te|xto", "texto\n:::pill [ ] |"],
    [":::pill [ ] A\n  b|\nfuera", ":::pill [ ] A\n  b\n:::pill [ ] |\nfuera"],
    ["x\n:::pill [ ] |", "x\n:::pill [ ] |"],
  ];
  it.each(pills)("inserts a pill into %j", (before, after) => {
    show(before);
    const length = view().state.doc.length;
    host.insertPill();
    expect(stateStr(view().state)).toBe(after);
    if (before === after) expect(view().state.doc.length).toBe(length);
  });

  it("re-measures only when the appearance key changed", () => {
    show("a|");
    const firstLine = () => view().contentDOM.querySelector(".cm-line")!.getAttribute("data-medida");
    expect(firstLine()).toBe("0");
    view().dom.style.setProperty("--editor-font-size", "18px");
    host.appearanceChanged();
    expect(firstLine()).toBe("1");
    host.appearanceChanged();
    expect(firstLine()).toBe("1");
    expect(undoDepth(view().state)).toBe(0);
  });

  it("sizes the cursor ring from the line box", () => {
    expect([20, 40, 10].map(ringSize)).toEqual([100, 150, 84]);
  });
});
