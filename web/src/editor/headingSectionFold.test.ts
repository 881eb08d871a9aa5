import { foldable } from "@codemirror/language";
import { describe, expect, it } from "vitest";
import { noteView, viewsOfEachTest, type LinePairs } from "./testing/editorFixture";

const { keep } = viewsOfEachTest();
const mount = (doc: string, levels: LinePairs = []) => {
  const { view, sink } = noteView(doc, levels);
  keep(view);
  return { view, sink };
};

describe("heading sections", () => {
  const foldOf = (doc: string, levels: LinePairs, line = 1) => {
    const { view } = mount(doc, levels);
    const at = view.state.doc.line(line);
    const range = foldable(view.state, at.from, at.to);
    return range && [view.state.doc.lineAt(range.from).number, view.state.doc.lineAt(range.to).number];
  };

  it("a level-2 heading folds the lines at level 2 or more up to the next heading of level 1 or 2", () => {
    expect(foldOf("## A\nx\n### s\ny\n## B\nz", [[2, 2], [4, 3], [6, 2]])).toEqual([1, 4]);
  });

  it("the section ends at the first line below the heading's level", () => {
    expect(foldOf("## A\nx\ny\nz", [[2, 2], [3, 1], [4, 2]])).toEqual([1, 2]);
  });

  it("a heading whose next line is at level 0 does not fold", () => {
    expect(foldOf("## A\nx\ny", [[3, 2]])).toBeNull();
  });
});
