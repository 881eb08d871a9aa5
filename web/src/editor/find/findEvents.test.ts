// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { emitPageEvent, pageEvent } from "../../events/pageEvents";
import { listenForFindEvents, requestFind, requestSelectedText } from "./findEvents";
import { searchHighlightField } from "./searchHighlight";
import { noteView, stateStr } from "../testing/editorFixture";

const views: EditorView[] = [];
const stops: (() => void)[] = [];
const mount = (marked: string) => {
  const { view } = noteView(marked);
  views.push(view);
  return view;
};
afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

/** The highlighted ranges as "from-to", the current one starred. */
function highlights(view: EditorView): string[] {
  const out: string[] = [];
  view.state.field(searchHighlightField).between(0, view.state.doc.length, (from, to, mark) => {
    out.push(`${from}-${to}${mark.spec.class.includes("cm-search-match-current") ? "*" : ""}`);
  });
  return out;
}

describe("find events", () => {
  const listen = (view: EditorView) => {
    stops.push(listenForFindEvents(view.dom.parentElement!, () => view));
  };

  it("a find is answered before dispatch returns; without a listener there is no answer", () => {
    expect(requestFind("a", "find")).toBeUndefined();
    const view = mount("|a b a");
    listen(view);
    expect(requestFind("a", "next")).toEqual({ count: 2, index: 1 });
    const detail: Record<string, unknown> = { query: "b", action: "find" };
    window.dispatchEvent(new CustomEvent(pageEvent.find, { detail }));
    expect(detail.result).toEqual({ count: 1, index: 0 });
    expect(stateStr(view.state)).toBe("a <b> a");
  });

  it("a find with no view leaves the result unset", () => {
    stops.push(listenForFindEvents(document.body, () => null));
    expect(requestFind("a", "find")).toBeUndefined();
  });

  // [case, document, whether the selection runs backwards, text answered]
  const selections: [string, string, boolean, string | undefined][] = [
    ["a one-line selection", "uno <dos> tres", false, "dos"],
    ["a selection made backwards", "uno <dos> tres", true, "dos"],
    ["a selection over two lines", "u<no\ndo>s", false, undefined],
    ["an empty selection", "uno| dos", false, undefined],
  ];
  it.each(selections)("the selection request with %s", (_name, marked, backwards, expected) => {
    const view = mount(marked);
    if (backwards)
      view.dispatch({ selection: { anchor: view.state.selection.main.to, head: view.state.selection.main.from } });
    listen(view);
    expect(requestSelectedText()).toBe(expected);
    const detail = { text: "antes" };
    emitPageEvent(pageEvent.findSelection, detail);
    expect(detail.text).toBe(expected ?? "antes");
  });

  it("a left press in the editor clears the highlights; a right press does not", () => {
    const view = mount("|a a");
    listen(view);
    requestFind("a", "all");
    const press = (button: number) =>
      view.contentDOM.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true, button }));
    press(2);
    expect(highlights(view)).toHaveLength(2);
    press(0);
    expect(highlights(view)).toEqual([]);
  });
});
