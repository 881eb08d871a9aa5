import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createEditorStore } from "../documents/createEditorStore";
import { emitPageEvent, pageEvent } from "../events/pageEvents";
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
    const { store } = createEditorStore();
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
    act(() => root!.render(<NoteEditor store={store} onContextMenu={() => {}} onQuickMenu={onQuickMenu} />));
    const host = element.querySelector(".cm-host")!;
    expect(host.querySelector(".cm-content")!.textContent).toBe("uno");
    act(() => emitPageEvent(pageEvent.insertText, "dos"));
    expect(store.getState().tabs[0]!.content).toBe("dosuno");
    act(() => store.setState({ activeTabId: "b" }));
    act(() => emitPageEvent(pageEvent.insertPill));
    expect(store.getState().tabs[1]!.content).toBe(":::pill [ ] ");
    host.querySelector(".cm-content")!.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 3, clientY: 4 }));
    expect(onQuickMenu).toHaveBeenCalledWith(3, 4);
    act(() => store.setState({ activeTabId: null }));
    expect(host.childElementCount).toBe(0);
  });
});
