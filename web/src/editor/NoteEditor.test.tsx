import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { editorStore } from "../documents/editorStore";
import { EditorView } from "@codemirror/view";
import { enterKey } from "./enterKey";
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
    editorStore.setState({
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
    act(() => root!.render(<NoteEditor onContextMenu={() => {}} onQuickMenu={onQuickMenu} />));
    const host = element.querySelector(".cm-host")!;
    expect(host.querySelector(".cm-content")!.textContent).toBe("uno");
    act(() => void window.dispatchEvent(new CustomEvent("editor-insert", { detail: "dos" })));
    expect(editorStore.getState().tabs[0]!.content).toBe("dosuno");
    act(() => editorStore.setState({ activeTabId: "b" }));
    act(() => void window.dispatchEvent(new Event("editor-insert-pill")));
    expect(editorStore.getState().tabs[1]!.content).toBe(":::pill [ ] ");
    host.querySelector(".cm-content")!.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 3, clientY: 4 }));
    expect(onQuickMenu).toHaveBeenCalledWith(3, 4);
    act(() => editorStore.setState({ activeTabId: null }));
    expect(host.childElementCount).toBe(0);
  });

  it("opens the slash dialog for a typed command and takes clipboard commands from the menus", async () => {
    editorStore.setState({
      tabs: [{ id: "a", path: null, title: "Sin título", content: "ver /note", dirty: false, indentModelVersion: 3 }],
      activeTabId: "a",
    });
    const element = document.createElement("div");
    document.body.append(element);
    root = createRoot(element);
    act(() => root!.render(<NoteEditor onContextMenu={() => {}} onQuickMenu={() => {}} />));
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
    const onNotice = (event: Event) => void notices.push((event as CustomEvent<{ message: string }>).detail.message);
    window.addEventListener("editor-notice", onNotice);
    view.dispatch({ selection: { anchor: 0, head: 3 } });
    await act(async () => void window.dispatchEvent(new CustomEvent("editor-clipboard", { detail: "copy" })));
    window.removeEventListener("editor-notice", onNotice);
    // jsdom runs no clipboard command and has no asynchronous clipboard.
    expect(notices).toEqual(["No pude acceder al portapapeles. Usá el atajo de teclado Copiar, Cortar o Pegar."]);
  });
});
