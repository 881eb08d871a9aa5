import { EditorSelection, EditorState } from "@codemirror/state";
import { redo, undo } from "@codemirror/commands";
import { foldable } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { headingLevelAt, modelHeadings } from "./indentLevels";
import { noteMarkdownLanguage } from "./noteMarkdownLanguage";
import { normalizeIndentLevels } from "./normalizeIndentLevels";
import { shiftIndent } from "./shiftIndent";
import { levelPairs, levelsAt, noteView, type LinePairs } from "./testing/editorFixture";

const views: EditorView[] = [];
const mount = (doc: string, levels: LinePairs = []) => {
  const { view, sink } = noteView(doc, levels);
  views.push(view);
  return { view, sink };
};
afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

const pairsOf = (text: string, list: { from: number; level: number }[]): LinePairs =>
  list.map((entry) => [text.slice(0, entry.from).split("\n").length, entry.level]);

describe("normalizeIndentLevels", () => {
  const outline = "## A\nuno\ndos\n# B\ntres";
  // [case, text, stored entries, version, expected [line, level] pairs]
  const cases: [string, string, unknown[] | undefined, 2 | 3 | undefined, LinePairs][] = [
    ["version 2 without stored levels takes the headings' levels", outline, undefined, 2, [[2, 2], [3, 2], [5, 1]]],
    ["version 3 without entries has none", outline, [], 3, []],
    ["version 3 keeps the valid entries", outline, levelsAt(outline, [[2, 4], [5, 1]]), 3, [[2, 4], [5, 1]]],
    ["version 2 lets an entry win over the heading's level", "# A\nx\ny", levelsAt("# A\nx\ny", [[3, 3]]), 2, [[2, 1], [3, 3]]],
    ["a missing version carries a running level", "x\n## H\ny\nz\n# I\nw", levelsAt("x\n## H\ny\nz\n# I\nw", [[3, 4]]), undefined, [[3, 4], [4, 4], [6, 1]]],
    ["a missing version without entries follows the headings", outline, undefined, undefined, [[2, 2], [3, 2], [5, 1]]],
  ];
  it.each(cases)("%s", (_name, text, entries, version, expected) => {
    expect(pairsOf(text, normalizeIndentLevels(text, entries, version))).toEqual(expected);
  });

  it("drops entries that are not line starts, on headings, outside the text or not numbers, and clamps levels", () => {
    const text = "# H\nuno\ndos\ntres\ncuatro";
    const stored = [
      { from: 1, level: 2 }, // inside the heading line
      { from: 0, level: 2 }, // on the heading
      { from: 5, level: 3 }, // not a line start
      { from: 4, level: 7 }, // clamped to 5
      { from: 8, level: -1 }, // clamped to 0
      { from: 12, level: 2.9 }, // truncated to 2
      { from: 12, level: 1 }, // the last one for a line wins
      { from: 17, level: Number.NaN },
      { from: 99, level: 1 },
      { from: "4", level: 1 },
      null,
    ];
    expect(pairsOf(text, normalizeIndentLevels(text, stored, 3))).toEqual([[2, 5], [3, 0], [4, 1]]);
  });
});

describe("model headings", () => {
  const cases: [string, number][] = [
    ["#glued", 1],
    ["### three", 3],
    ["   ##### five", 5],
    ["######", 0],
    ["    # four blanks", 0],
    ["text", 0],
  ];
  it.each(cases)("%j has level %i", (line, level) => {
    const state = EditorState.create({ doc: line });
    expect(modelHeadings(state).get(1) ?? 0).toBe(level);
  });

  it("sees no heading inside a pill or fenced code", () => {
    const state = EditorState.create({ doc: ":::pill [ ] T\n  # in pill\n```\n# in code\n```\n# out", extensions: noteMarkdownLanguage });
    expect([...modelHeadings(state)]).toEqual([[6, 1]]);
    expect(headingLevelAt(state, state.doc.line(2))).toBe(0);
  });
});

describe("levels through edits", () => {
  const insertAt = (view: EditorView, from: number, insert: string, to = from) =>
    view.dispatch({ changes: { from, to, insert }, selection: EditorSelection.cursor(from + insert.length) });

  it("a line broken at its end gives the new line its level", () => {
    const { view } = mount("abc", [[1, 3]]);
    insertAt(view, 3, "\n");
    expect(levelPairs(view.state)).toEqual([[1, 3], [2, 3]]);
  });

  it("a line broken at the end of a heading gives the new line the heading's level", () => {
    const { view } = mount("### H");
    insertAt(view, 5, "\n");
    expect(levelPairs(view.state)).toEqual([[2, 3]]);
  });

  it("typing at the very start of a line keeps its level", () => {
    const { view } = mount("a\nbc", [[2, 2]]);
    insertAt(view, 2, "x");
    expect(levelPairs(view.state)).toEqual([[2, 2]]);
  });

  it("deleting a whole line with its line break removes its entry; deleting only its text keeps it", () => {
    const whole = mount("a\nbc\nd", [[2, 2], [3, 1]]).view;
    whole.dispatch({ changes: { from: 2, to: 5 } });
    expect(levelPairs(whole.state)).toEqual([[2, 1]]);
    const text = mount("a\nbc\nd", [[2, 2], [3, 1]]).view;
    text.dispatch({ changes: { from: 2, to: 4 } });
    expect(levelPairs(text.state)).toEqual([[2, 2], [3, 1]]);
  });

  it("pasted lines take the level of the line they went into, and a pasted heading sets it for the lines after", () => {
    const { view } = mount("ab", [[1, 2]]);
    insertAt(view, 2, "\nq\n# R\ns");
    expect(levelPairs(view.state)).toEqual([[1, 2], [2, 2], [4, 1]]);
  });

  it("undo after Tab puts the earlier levels back exactly, and redo repeats them", () => {
    const { view, sink } = mount("<a\nb\nc>", [[2, 1]]);
    shiftIndent(view, 1);
    expect(levelPairs(view.state)).toEqual([[1, 1], [2, 2], [3, 1]]);
    undo(view);
    expect(levelPairs(view.state)).toEqual([[2, 1]]);
    redo(view);
    expect(levelPairs(view.state)).toEqual([[1, 1], [2, 2], [3, 1]]);
    expect(sink.levels.length).toBe(3);
  });

  it("undo of an edit that moved levels gives them back", () => {
    const { view } = mount("a\nb", [[2, 2]]);
    view.dispatch({ changes: { from: 0, to: 2 } });
    expect(levelPairs(view.state)).toEqual([[1, 2]]);
    undo(view);
    expect(view.state.doc.toString()).toBe("a\nb");
    expect(levelPairs(view.state)).toEqual([[2, 2]]);
  });
});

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
