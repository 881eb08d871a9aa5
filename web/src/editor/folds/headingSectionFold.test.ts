// @vitest-environment jsdom
import { foldable } from "@codemirror/language";
import type { EditorState } from "@codemirror/state";
import { describe, expect, it, vi } from "vitest";
import * as indentLevels from "../lines/indentLevels";
import { setLineLevel } from "../lines/indentLevels";
import { noteView, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";

// Counts the walks over a section's levels.
vi.mock("../lines/indentLevels", async (importOriginal) => {
  const actual = await importOriginal<typeof import("../lines/indentLevels")>();
  return { ...actual, walkEffectiveLevels: vi.fn(actual.walkEffectiveLevels) };
});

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
    expect(
      foldOf("## A\nx\n### s\ny\n## B\nz", [
        [2, 2],
        [4, 3],
        [6, 2],
      ]),
    ).toEqual([1, 4]);
  });

  it("the section ends at the first line below the heading's level", () => {
    expect(
      foldOf("## A\nx\ny\nz", [
        [2, 2],
        [3, 1],
        [4, 2],
      ]),
    ).toEqual([1, 2]);
  });

  it("a heading whose next line is at level 0 does not fold", () => {
    expect(foldOf("## A\nx\ny", [[3, 2]])).toBeNull();
  });

  it("walks a section once per text and levels, and again once either changes", () => {
    const { view } = mount("## A\nx\ny\n## B\nz", [
      [2, 2],
      [3, 2],
      [5, 2],
    ]);
    const section = (state: EditorState) => {
      const at = state.doc.line(1);
      const range = foldable(state, at.from, at.to);
      return range && state.doc.lineAt(range.to).number;
    };
    const lookups = vi.mocked(indentLevels.walkEffectiveLevels);
    expect(section(view.state)).toBe(3);
    lookups.mockClear();
    // A new state over the same text and levels, as a tree or selection update makes.
    expect(section(view.state.update({ selection: { anchor: 6 } }).state)).toBe(3);
    expect(lookups).not.toHaveBeenCalled();
    view.dispatch({ effects: setLineLevel.of({ from: view.state.doc.line(3).from, level: 0 }) });
    expect(section(view.state)).toBe(2);
    view.dispatch({
      changes: { from: view.state.doc.line(3).from, insert: "w\n" },
      effects: setLineLevel.of({ from: view.state.doc.line(3).from, level: 2 }),
    });
    expect(section(view.state)).toBe(3);
    expect(lookups).toHaveBeenCalled();
  });
});
