import { afterEach, describe, expect, it } from "vitest";
import { noteView, parseDoc, stateStr } from "./testing/editorFixture";
import type { EditorView } from "@codemirror/view";

const views: EditorView[] = [];
const mount = (...args: Parameters<typeof noteView>) => {
  const made = noteView(...args);
  views.push(made.view);
  return made.view;
};
afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

describe("selection marks", () => {
  it("paint only the task texts of a selection across two task lines", () => {
    const { doc } = parseDoc("- [ ] ab<c\n- [ ] d>ef");
    const view = mount("- [ ] ab<c\n- [ ] d>ef");
    expect(stateStr(view.state).replace(/[<>]/g, "")).toBe(doc);
    const painted = [...view.dom.querySelectorAll(".cm-text-selection")].map((mark) => mark.textContent);
    expect(painted).toEqual(["c", "d"]);
  });
});
