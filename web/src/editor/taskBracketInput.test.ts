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

describe("typing a task's brackets", () => {
  const cases: [string, string, string[], string][] = [
    ["'[' and ']' at the start of an indented line make a task", "  |", ["[", "]"], "  - [ ] |"],
    ["'[' and ']' before text make a task of the line", "|pan", ["[", "]"], "- [ ] |pan"],
  ];
  it.each(cases)("%s", (_name, before, typed, after) => {
    const view = mount(before);
    for (const text of typed) typeText(view, text);
    expect(stateStr(view.state)).toBe(after);
  });
});
