import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { noteView, stateStr, typeText, type LinePairs } from "./testing/editorFixture";

const views: EditorView[] = [];
const mount = (doc: string, levels: LinePairs = []) => {
  const { view } = noteView(doc, levels);
  views.push(view);
  return view;
};
afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

describe("typing before a hidden prefix", () => {
  const cases: [string, string, string[], string][] = [
    ["a letter at the start of a task line goes after the checkbox", "|- [ ] a", ["x"], "- [ ] x|a"],
    ["a letter before a pill's box goes to the title", "|:::pill [ ] T", ["x"], ":::pill [ ] x|T"],
  ];
  it.each(cases)("%s", (_name, before, typed, after) => {
    const view = mount(before);
    for (const text of typed) typeText(view, text);
    expect(stateStr(view.state)).toBe(after);
  });
});
