import { EditorSelection, EditorState } from "@codemirror/state";
import { redo, undo } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import { headingLevelAt, indentLevelsField, levelsChangedIn, modelHeadings, setLineLevel } from "./indentLevels";
import { noteLines } from "./noteLines";
import { noteMarkdownLanguage } from "./noteMarkdownLanguage";
import { shiftIndent } from "./shiftIndent";
import { levelPairs, noteView, viewsOfEachTest, type LinePairs } from "./testing/editorFixture";
import { randomNote, seeded } from "./testing/randomNotes";

const { keep } = viewsOfEachTest();
const mount = (doc: string, levels: LinePairs = []) => {
  const { view, sink } = noteView(doc, levels);
  keep(view);
  return { view, sink };
};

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

  // A change inside one line moves no line: every line keeps its level unless it is a model
  // heading now (typing can open or close a fence above a heading).
  it("an edit inside one line leaves every line its level, wherever the edit falls", () => {
    const next = seeded(11);
    const pieces = ["x", "", " ", "#", "## ", "```", "`", ":::pill [ ] ", "- "];
    for (let round = 0; round < 30; round++) {
      let state = EditorState.create({ doc: randomNote(next, 30), extensions: [noteLines, indentLevelsField, EditorState.lineSeparator.of("\n")] });
      state = state.update({
        effects: Array.from({ length: state.doc.lines }, (_, i) => setLineLevel.of({ from: state.doc.line(i + 1).from, level: 1 + (i % 5) })),
      }).state;
      for (let edit = 0; edit < 20; edit++) {
        const before = new Map(levelPairs(state));
        const line = state.doc.line(1 + Math.floor(next() * state.doc.lines));
        const from = line.from + Math.floor(next() * (line.length + 1));
        const to = Math.min(line.to, from + (next() < 0.5 ? 0 : Math.floor(next() * 6)));
        const tr = state.update({ changes: { from, to, insert: pieces[Math.floor(next() * pieces.length)]! } });
        state = tr.state;
        const headings = modelHeadings(state);
        const expected = [...before].filter(([number]) => !headings.has(number));
        expect(levelPairs(state), `edit ${edit} of round ${round} at ${from}-${to}:\n${state.doc}`).toEqual(expected);
        // Only a line that became a heading lost its level; every other entry only moved.
        expect(levelsChangedIn(tr), `levels changed by edit ${edit} of round ${round}`).toBe(expected.length !== before.size);
      }
    }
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
