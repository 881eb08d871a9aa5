// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { noteView, parseDoc, stateStr, viewsOfEachTest } from "../testing/editorFixture";

const { keep } = viewsOfEachTest();
const mount = (...args: Parameters<typeof noteView>) => {
  const made = noteView(...args);
  keep(made.view);
  return made.view;
};

describe("selection marks", () => {
  it("paint only the task texts of a selection across two task lines", () => {
    const { doc } = parseDoc("- [ ] ab<c\n- [ ] d>ef");
    const view = mount("- [ ] ab<c\n- [ ] d>ef");
    expect(stateStr(view.state).replace(/[<>]/g, "")).toBe(doc);
    const painted = [...view.dom.querySelectorAll(".cm-text-selection")].map((mark) => mark.textContent);
    expect(painted).toEqual(["c", "d"]);
  });
});
