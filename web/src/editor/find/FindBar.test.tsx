// @vitest-environment jsdom
import { act, useState } from "react";
import { EditorView } from "@codemirror/view";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "../../documents/createEditorStore";
import { nextFrame, renderView, type RenderedView } from "../../testing/renderView";
import {
  emitPageEvent,
  onPageEvent,
  pageEvent,
  type FindAction,
  type FindRequest,
  type FindResult,
  type PageEvent,
  type SelectionRequest,
} from "../../events/pageEvents";
import { FindBar, findStatus } from "./FindBar";
import { NoteEditor } from "../view";

// A stand-in editor: it records the finds, answers them with `answer`, and offers `selected`.
interface FakeEditor {
  finds: [string, FindAction][];
  answer: FindResult | undefined;
  selected: string | undefined;
}
let editor: FakeEditor;
let stopFakeEditor: () => void = () => {};
const onFind = (event: PageEvent<typeof pageEvent.find>) => {
  const request: FindRequest = event.detail;
  editor.finds.push([request.query, request.action]);
  if (editor.answer) request.result = editor.answer;
};
const onSelection = (event: PageEvent<typeof pageEvent.findSelection>) => {
  const request: SelectionRequest = event.detail;
  if (editor.selected !== undefined) request.text = editor.selected;
};

let view: RenderedView | null = null;
let reopen: () => void = () => {};
let onClose = vi.fn();

function Harness() {
  const [request, setRequest] = useState(1);
  reopen = () => setRequest((n) => n + 1);
  return <FindBar openRequest={request} onClose={onClose} />;
}

async function open(): Promise<void> {
  view = renderView(<Harness />);
  await nextFrame(); // the field takes the focus on the next animation frame
}

const field = () => view!.container.querySelector<HTMLInputElement>(".find-bar-field")!;
const status = () => view!.container.querySelector(".find-bar-status")!.textContent;
const button = (text: string) => [...view!.container.querySelectorAll("button")].find((b) => b.textContent === text)!;

function type(text: string): void {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setValue.call(field(), text);
    field().dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function press(key: string, options: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...options });
  act(() => void field().dispatchEvent(event));
  return event;
}

beforeEach(() => {
  editor = { finds: [], answer: { count: 2, index: 0 }, selected: undefined };
  onClose = vi.fn();
  const stops = [onPageEvent(pageEvent.find, onFind), onPageEvent(pageEvent.findSelection, onSelection)];
  stopFakeEditor = () => {
    for (const stop of stops) stop();
  };
});

afterEach(() => {
  stopFakeEditor();
  view?.unmount();
  view = null;
  document.body.replaceChildren();
});

describe("findStatus", () => {
  it.each([
    [{ count: 12, index: 2 }, "3 de 12"],
    [{ count: 1, index: 0 }, "1 de 1"],
    [{ count: 0, index: -1 }, "Sin resultados"],
    [{ count: 12, index: -1 }, "12 resultados"],
    [{ count: 1, index: -1 }, "1 resultado"],
  ])("%o reads %s", (result, text) => {
    expect(findStatus(result)).toBe(text);
  });
});

describe("FindBar", () => {
  it("is a search region with its field, status and buttons in order", async () => {
    await open();
    const bar = view!.container.querySelector(".find-bar")!;
    expect(bar.getAttribute("role")).toBe("search");
    expect(bar.getAttribute("aria-label")).toBe("Buscar en la nota");
    expect(bar.querySelector(".find-bar-icon")).not.toBeNull();
    expect(field().placeholder).toBe("Buscar en la nota…");
    expect(field().getAttribute("aria-label")).toBe("Texto a buscar");
    expect(field().getAttribute("spellcheck")).toBe("false");
    expect(bar.querySelector(".find-bar-status")!.getAttribute("aria-live")).toBe("polite");
    expect([...bar.querySelectorAll("button")].map((b) => b.textContent)).toEqual([
      "Encontrar",
      "Siguiente",
      "Encontrar todos",
      "×",
    ]);
    const close = button("×");
    expect(close.getAttribute("aria-label")).toBe("Cerrar buscador");
    expect(close.title).toBe("Cerrar (Esc)");
  });

  it("opening with a one-line selection fills the field and selects it; without one the text stays", async () => {
    editor.selected = "palabra";
    await open();
    expect(field().value).toBe("palabra");
    expect(document.activeElement).toBe(field());
    expect([field().selectionStart, field().selectionEnd]).toEqual([0, 7]);
    type("otra cosa");
    editor.selected = undefined;
    act(() => reopen());
    await nextFrame();
    expect(field().value).toBe("otra cosa");
    expect([field().selectionStart, field().selectionEnd]).toEqual([0, 9]);
  });

  it("Enter finds, Enter again goes to the next, and a changed query finds anew", async () => {
    await open();
    type("uno");
    press("Enter");
    press("Enter");
    type("unos");
    press("Enter");
    expect(editor.finds).toEqual([
      ["uno", "find"],
      ["uno", "next"],
      ["unos", "find"],
    ]);
  });

  it("Alt+Enter finds all and shows the count without a position", async () => {
    await open();
    type("a");
    editor.answer = { count: 12, index: -1 };
    const enter = press("Enter", { altKey: true });
    expect(enter.defaultPrevented).toBe(true);
    expect(editor.finds).toEqual([["a", "all"]]);
    expect(status()).toBe("12 resultados");
  });

  it("shows the position, or that nothing was found; typing clears it; no answer leaves it", async () => {
    await open();
    type("a");
    editor.answer = { count: 12, index: 2 };
    act(() => button("Siguiente").click());
    expect(status()).toBe("3 de 12");
    editor.answer = undefined;
    act(() => button("Encontrar").click());
    expect(status()).toBe("3 de 12");
    editor.answer = { count: 0, index: -1 };
    act(() => button("Encontrar todos").click());
    expect(status()).toBe("Sin resultados");
    expect(editor.finds.map(([, action]) => action)).toEqual(["next", "find", "all"]);
    type("ab");
    expect(status()).toBe("");
  });

  it("with an empty field the buttons send nothing, clear the status and keep the focus in the field", async () => {
    await open();
    for (const text of ["Encontrar", "Siguiente", "Encontrar todos"]) {
      button(text).focus();
      act(() => button(text).click());
      expect(document.activeElement).toBe(field());
    }
    press("Enter");
    expect(editor.finds).toEqual([]);
    expect(status()).toBe("");
  });

  it("answers the next-match request: find for a new query, next for the last searched one", async () => {
    await open();
    type("x");
    const next = () => act(() => emitPageEvent(pageEvent.findNext));
    next();
    next();
    type("y");
    next();
    expect(editor.finds).toEqual([
      ["x", "find"],
      ["x", "next"],
      ["y", "find"],
    ]);
  });

  it("Escape and the close button close the bar, then hand the focus to the editor", async () => {
    await open();
    const order: string[] = [];
    onClose.mockImplementation(() => order.push("close"));
    const stop = onPageEvent(pageEvent.editorFocus, () => order.push("editor focus"));
    try {
      expect(press("Escape").defaultPrevented).toBe(true);
      act(() => button("×").click());
    } finally {
      stop();
    }
    expect(order).toEqual(["close", "editor focus", "close", "editor focus"]);
  });
});

describe("FindBar with the note editor", () => {
  beforeEach(() => stopFakeEditor());

  it("takes the editor's one-line selection and steps through its matches", async () => {
    const { store, queue } = createEditorStore();
    store.setState({
      tabs: [
        { id: "a", path: null, title: "Sin título", content: "uno dos\nuno", dirty: false, indentModelVersion: 3 },
      ],
      activeTabId: "a",
    });
    let bump: () => void = () => {};
    function Page() {
      const [request, setRequest] = useState(0);
      bump = () => setRequest((n) => n + 1);
      return (
        <>
          <NoteEditor
            inShell
            store={store}
            enqueueFileWork={(task) => queue.enqueue(task)}
            onContextMenu={() => {}}
            onQuickMenu={() => {}}
            cursorNoticeEnabled={() => true}
          />
          {request > 0 && <FindBar openRequest={request} onClose={() => {}} />}
        </>
      );
    }
    view = renderView(<Page />);
    const editorView = EditorView.findFromDOM(view.container.querySelector<HTMLElement>(".cm-editor")!)!;
    act(() => editorView.dispatch({ selection: { anchor: 0, head: 3 } }));
    act(() => bump());
    await nextFrame();
    expect(field().value).toBe("uno");
    press("Enter");
    expect(status()).toBe("1 de 2");
    press("Enter");
    expect(status()).toBe("2 de 2");
    expect(editorView.state.selection.main).toMatchObject({ from: 8, to: 11 });
    expect(view.container.querySelectorAll(".cm-search-match")).toHaveLength(2);

    act(() => editorView.dispatch({ selection: { anchor: 4, head: 9 } }));
    type("dos");
    act(() => bump());
    await nextFrame();
    expect(field().value).toBe("dos");
  });
});
