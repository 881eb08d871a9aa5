// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EditorView } from "@codemirror/view";
import { createEditorStore } from "../../documents/createEditorStore";
import { emitPageEvent, onPageEvent, pageEvent } from "../../events/pageEvents";
import { enterKey } from "../keys";
import { NoteEditor } from "./NoteEditor";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.replaceChildren();
});

describe("NoteEditor", () => {
  it("edits the active note, follows the active id and answers the page's events", () => {
    const { store, queue } = createEditorStore();
    store.setState({
      tabs: [
        { id: "a", path: null, title: "Sin título", content: "uno", dirty: false, indentModelVersion: 3 },
        { id: "b", path: null, title: "Sin título", content: "", dirty: false, indentModelVersion: 3 },
      ],
      activeTabId: "a",
    });
    const element = document.createElement("div");
    document.body.append(element);
    const onQuickMenu = vi.fn();
    root = createRoot(element);
    act(() =>
      root!.render(
        <NoteEditor
          inShell
          store={store}
          enqueueFileWork={(task) => queue.enqueue(task)}
          onContextMenu={() => {}}
          onQuickMenu={onQuickMenu}
          cursorNoticeEnabled={() => true}
        />,
      ),
    );
    const host = element.querySelector(".cm-host")!;
    expect(host.querySelector(".cm-content")!.textContent).toBe("uno");
    act(() => emitPageEvent(pageEvent.insertText, "dos"));
    expect(store.getState().tabs[0]!.content).toBe("dosuno");
    act(() => store.setState({ activeTabId: "b" }));
    act(() => emitPageEvent(pageEvent.insertPill));
    expect(store.getState().tabs[1]!.content).toBe(":::pill [ ] ");
    host
      .querySelector(".cm-content")!
      .dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 3, clientY: 4 }));
    expect(onQuickMenu).toHaveBeenCalledWith(3, 4);
    act(() => store.setState({ activeTabId: null }));
    expect(host.childElementCount).toBe(0);
  });

  it("asks the cursor-notice setting it is handed, the latest one, on every focus return", () => {
    const { store, queue } = createEditorStore();
    store.setState({
      tabs: [{ id: "a", path: null, title: "Sin título", content: "uno", dirty: false, indentModelVersion: 3 }],
      activeTabId: "a",
    });
    const element = document.createElement("div");
    document.body.append(element);
    root = createRoot(element);
    const first = vi.fn(() => false);
    const second = vi.fn(() => false);
    const render = (cursorNoticeEnabled: () => boolean) =>
      act(() =>
        root!.render(
          <NoteEditor
            inShell
            store={store}
            enqueueFileWork={(task) => queue.enqueue(task)}
            onContextMenu={() => {}}
            onQuickMenu={() => {}}
            cursorNoticeEnabled={cursorNoticeEnabled}
          />,
        ),
      );
    render(first);
    act(() => emitPageEvent(pageEvent.focusReturn));
    act(() => emitPageEvent(pageEvent.focusReturn));
    render(second);
    act(() => emitPageEvent(pageEvent.focusReturn));
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([2, 1]);
    expect(document.querySelector(".focus-return-ring")).toBeNull();
  });

  it("opens the slash dialog for a typed command and takes clipboard commands from the menus", async () => {
    const { store, queue } = createEditorStore();
    store.setState({
      tabs: [{ id: "a", path: null, title: "Sin título", content: "ver /note", dirty: false, indentModelVersion: 3 }],
      activeTabId: "a",
    });
    const element = document.createElement("div");
    document.body.append(element);
    root = createRoot(element);
    act(() =>
      root!.render(
        <NoteEditor
          inShell
          store={store}
          enqueueFileWork={(task) => queue.enqueue(task)}
          onContextMenu={() => {}}
          onQuickMenu={() => {}}
          cursorNoticeEnabled={() => true}
        />,
      ),
    );
    const view = EditorView.findFromDOM(element.querySelector<HTMLElement>(".cm-editor")!)!;
    act(() => {
      view.dispatch({ selection: { anchor: view.state.doc.length } });
      enterKey(view);
    });
    expect(document.querySelector(".slash-modal")!.getAttribute("aria-label")).toBe("Enlazar otra nota");
    expect(view.state.doc.toString()).toBe("ver ");
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(document.querySelector(".slash-modal")).toBeNull();

    const notices: string[] = [];
    const stop = onPageEvent(pageEvent.notice, (event) => {
      const detail = event.detail;
      notices.push(typeof detail === "string" ? detail : detail.message);
    });
    view.dispatch({ selection: { anchor: 0, head: 3 } });
    await act(async () => emitPageEvent(pageEvent.clipboard, "copy"));
    stop();
    // jsdom runs no clipboard command and has no asynchronous clipboard.
    expect(notices).toEqual(["No pude acceder al portapapeles. Usá el atajo de teclado Copiar, Cortar o Pegar."]);
  });
});
