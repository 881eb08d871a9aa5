// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { createEditorStore } from "../documents/createEditorStore";
import type { EditorState, EditorStoreApi } from "../documents/editorState";
import { fakeOwnership } from "../documents/testing/storeHarness";
import { pageEvent } from "../events/pageEvents";
import { frameShortcutHandler } from "./frameShortcuts";

type ActionName = "newNote" | "openPath" | "saveTab" | "saveTabAs" | "toggleSidebar";

let store: EditorStoreApi;
let actions: { [K in ActionName]: Mock<EditorState[K]> };
let pickNoteFile: Mock<() => Promise<string | null>>;
let raised: string[];
const pageEvents = [pageEvent.findOpen, pageEvent.findNext, pageEvent.collectionSearch];
const record = (event: Event): void => void raised.push(event.type);

beforeEach(() => {
  store = createEditorStore({ ownership: fakeOwnership() }).store;
  actions = {
    newNote: vi.fn<EditorState["newNote"]>(async () => "nueva"),
    openPath: vi.fn<EditorState["openPath"]>(async () => {}),
    saveTab: vi.fn<EditorState["saveTab"]>(async () => true),
    saveTabAs: vi.fn<EditorState["saveTabAs"]>(async () => true),
    toggleSidebar: vi.fn<EditorState["toggleSidebar"]>(),
  };
  store.setState({ ...actions, activeTabId: "t1" });
  pickNoteFile = vi.fn<() => Promise<string | null>>(async () => "/n/elegida.md");
  raised = [];
  for (const event of pageEvents) window.addEventListener(event, record);
});

afterEach(() => {
  for (const event of pageEvents) window.removeEventListener(event, record);
  document.body.innerHTML = "";
});

function press(init: KeyboardEventInit, options: { inShell?: boolean; target?: Element } = {}): KeyboardEvent {
  const handler = frameShortcutHandler({ store, pickNoteFile, inShell: options.inShell ?? true });
  const target = options.target ?? document.body;
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  target.addEventListener("keydown", handler as EventListener, { once: true });
  target.dispatchEvent(event);
  return event;
}

function calledActions(): string[] {
  return Object.entries(actions)
    .filter(([, spy]) => spy.mock.calls.length > 0)
    .map(([name, spy]) => `${name}(${(spy.mock.calls[0] as unknown[]).map((arg) => JSON.stringify(arg)).join(", ")})`);
}

describe("frame shortcuts", () => {
  it.each([
    ["Ctrl+N", { key: "n", ctrlKey: true }, ["newNote()"]],
    ["Cmd+N", { key: "n", metaKey: true }, ["newNote()"]],
    ["Ctrl+Shift+N acts as Ctrl+N", { key: "N", ctrlKey: true, shiftKey: true }, ["newNote()"]],
    [
      "Ctrl+S saves the active note, asking where when needed",
      { key: "s", ctrlKey: true },
      ['saveTab("t1", {"ask":true})'],
    ],
    ["Ctrl+Shift+S saves it elsewhere", { key: "S", ctrlKey: true, shiftKey: true }, ['saveTabAs("t1")']],
    ["Ctrl+\\ toggles the sidebar", { key: "\\", ctrlKey: true }, ["toggleSidebar()"]],
  ])("%s", async (_, init, expected) => {
    const event = press(init);
    await Promise.resolve();
    expect(calledActions()).toEqual(expected);
    expect(event.defaultPrevented).toBe(true);
  });

  it("Ctrl+O opens the chosen note, and nothing when the dialog is dismissed", async () => {
    press({ key: "o", ctrlKey: true });
    await vi.waitFor(() => expect(actions.openPath).toHaveBeenCalledWith("/n/elegida.md"));
    pickNoteFile.mockResolvedValueOnce(null);
    actions.openPath.mockClear();
    const event = press({ key: "o", ctrlKey: true });
    await Promise.resolve();
    await Promise.resolve();
    expect(actions.openPath).not.toHaveBeenCalled();
    expect(event.defaultPrevented).toBe(true);
  });

  it.each([
    ["Ctrl+F", { key: "f", ctrlKey: true }, false, pageEvent.findOpen],
    ["Ctrl+Alt+F acts as Ctrl+F", { key: "f", ctrlKey: true, altKey: true }, false, pageEvent.findOpen],
    ["Ctrl+G", { key: "g", ctrlKey: true }, false, pageEvent.findNext],
    ["Ctrl+F with the collection panel open", { key: "f", ctrlKey: true }, true, pageEvent.collectionSearch],
    [
      "Ctrl+G with the collection panel open",
      { key: "G", ctrlKey: true, shiftKey: true },
      true,
      pageEvent.collectionSearch,
    ],
  ])("%s raises its event", (_, init, tessaroOpen, expected) => {
    store.setState({ tessaroOpen });
    const event = press(init);
    expect(raised).toEqual([expected]);
    expect(event.defaultPrevented).toBe(true);
  });

  it("Ctrl+S and Ctrl+Shift+S without an active note do nothing, and still keep the page's own save away", async () => {
    store.setState({ activeTabId: null });
    const events = [press({ key: "s", ctrlKey: true }), press({ key: "s", ctrlKey: true, shiftKey: true })];
    await Promise.resolve();
    expect(calledActions()).toEqual([]);
    expect(events.map((event) => event.defaultPrevented)).toEqual([true, true]);
  });

  it.each([
    ["without Ctrl or Cmd", { key: "n" }, {}],
    ["with Alt alone", { key: "n", altKey: true }, {}],
    ["a key that is no shortcut", { key: "p", ctrlKey: true }, {}],
    ["Ctrl+\\ outside the shell", { key: "\\", ctrlKey: true }, { inShell: false }],
  ])("leaves alone a press %s", async (_, init, options) => {
    const event = press(init, options);
    await Promise.resolve();
    expect(calledActions()).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });

  it("leaves alone every press inside an element of role dialog", async () => {
    document.body.innerHTML = '<div role="dialog"><input id="campo"></div>';
    const event = press({ key: "n", ctrlKey: true }, { target: document.getElementById("campo")! });
    await Promise.resolve();
    expect(calledActions()).toEqual([]);
    expect(event.defaultPrevented).toBe(false);
  });
});
