// @vitest-environment jsdom
import { EditorSelection, EditorState } from "@codemirror/state";
import { redo, undo } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import {
  effectiveLevelAt,
  headingLevelAt,
  indentLevelsField,
  levelSetOf,
  levelsChangedIn,
  levelsIn,
  modelHeadings,
  setLineLevel,
  walkEffectiveLevels,
} from "./indentLevels";
import { noteLines } from "./noteLines";
import { noteMarkdownLanguage } from "./noteMarkdownLanguage";
import { shiftIndent } from "../keys";
import { levelPairs, noteView, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";
import { randomEdit, randomNote, seeded } from "../testing/randomNotes";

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
    const state = EditorState.create({
      doc: ":::pill [ ] T\n  # in pill\n```\n# in code\n```\n# out",
      extensions: noteMarkdownLanguage,
    });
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
    expect(levelPairs(view.state)).toEqual([
      [1, 3],
      [2, 3],
    ]);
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
      let state = EditorState.create({
        doc: randomNote(next, 30),
        extensions: [noteLines, indentLevelsField, EditorState.lineSeparator.of("\n")],
      });
      state = state.update({
        effects: Array.from({ length: state.doc.lines }, (_, i) =>
          setLineLevel.of({ from: state.doc.line(i + 1).from, level: 1 + (i % 5) }),
        ),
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
        expect(levelPairs(state), `edit ${edit} of round ${round} at ${from}-${to}:\n${state.doc.toString()}`).toEqual(
          expected,
        );
        // Only a line that became a heading lost its level; every other entry only moved.
        expect(levelsChangedIn(tr), `levels changed by edit ${edit} of round ${round}`).toBe(
          expected.length !== before.size,
        );
      }
    }
  });

  // The levels of a long note are kept in pieces that an edit moves as a whole: a stretch of
  // lines between hundreds of others must go through every edit as it does alone.
  it("a stretch of a long note goes through random edits as the stretch alone does, and the lines around it keep theirs", () => {
    const next = seeded(5);
    const extensions = [noteLines, indentLevelsField, EditorState.lineSeparator.of("\n")];
    const plain = (count: number, name: string) => Array.from({ length: count }, (_, i) => `${name} ${i}`);
    const withLevels = (state: EditorState, pairs: LinePairs) =>
      state.update({ effects: pairs.map(([n, level]) => setLineLevel.of({ from: state.doc.line(n).from, level })) })
        .state;
    for (let round = 0; round < 6; round++) {
      const before = [...plain(600, "antes"), ""];
      const after = ["", ...plain(600, "después")];
      const stretch = randomNote(next, 30);
      const stretchLines = stretch.split("\n").length;
      let alone = EditorState.create({ doc: stretch, extensions });
      let long = EditorState.create({ doc: [...before, stretch, ...after].join("\n"), extensions });
      const stretchLevels: LinePairs = [];
      for (let n = 1; n <= stretchLines; n++) if (n % 3 !== 0) stretchLevels.push([n, 1 + (n % 5)]);
      alone = withLevels(alone, stretchLevels);
      const aroundLines = [...before.keys()]
        .map((i) => i + 1)
        .concat([...after.keys()].map((i) => before.length + stretchLines + i + 1));
      const aroundLevels: LinePairs = aroundLines.filter((n) => n % 7 !== 0).map((n) => [n, 1 + (n % 4)]);
      long = withLevels(long, [
        ...stretchLevels.map(([n, level]): [number, number] => [n + before.length, level]),
        ...aroundLevels,
      ]);
      const offset = long.doc.line(before.length + 1).from;
      const pairsAround = (state: EditorState, lines: number) => {
        const pairs = levelPairs(state);
        const tail = state.doc.lines - after.length;
        return {
          inside: pairs.filter(([n]) => n > before.length && n <= tail).map(([n, level]) => [n - before.length, level]),
          around: pairs
            .filter(([n]) => n <= before.length || n > tail)
            .map(([n, level]) => [n > tail ? n - lines : n, level]),
        };
      };
      const aroundAtStart = pairsAround(long, stretchLines).around;
      for (let edit = 0; edit < 30; edit++) {
        const change = randomEdit(next, alone.doc) as { from: number; to: number; insert: string };
        alone = alone.update({ changes: change }).state;
        long = long.update({
          changes: { from: change.from + offset, to: change.to + offset, insert: change.insert },
        }).state;
        const { inside, around } = pairsAround(long, alone.doc.lines);
        expect(inside, `edit ${edit} of round ${round}: ${JSON.stringify(change)}`).toEqual(levelPairs(alone));
        expect(around, `lines around, edit ${edit} of round ${round}`).toEqual(aroundAtStart);
      }
      // A walk over the levels from any line reads what a lookup per line reads.
      const from = 1 + Math.floor(next() * long.doc.lines);
      const walked: number[] = [];
      walkEffectiveLevels(long, from, (_n, level) => walked.push(level) > 0);
      const looked = Array.from({ length: long.doc.lines - from + 1 }, (_, i) =>
        effectiveLevelAt(long, long.doc.line(from + i)),
      );
      expect(walked, `walk from line ${from} of round ${round}`).toEqual(looked);
    }
  });

  it("a set made from entries in any order holds them by position", () => {
    const entries = [
      { from: 8, level: 2 },
      { from: 0, level: 1 },
      { from: 12, level: 5 },
    ];
    const sorted = [...entries].sort((a, b) => a.from - b.from);
    expect(levelsIn(levelSetOf(entries))).toEqual(sorted);
    expect(levelsIn(levelSetOf(sorted))).toEqual(sorted);
  });

  it("typing at the very start of a line keeps its level", () => {
    const { view } = mount("a\nbc", [[2, 2]]);
    insertAt(view, 2, "x");
    expect(levelPairs(view.state)).toEqual([[2, 2]]);
  });

  it("deleting a whole line with its line break removes its entry; deleting only its text keeps it", () => {
    const whole = mount("a\nbc\nd", [
      [2, 2],
      [3, 1],
    ]).view;
    whole.dispatch({ changes: { from: 2, to: 5 } });
    expect(levelPairs(whole.state)).toEqual([[2, 1]]);
    const text = mount("a\nbc\nd", [
      [2, 2],
      [3, 1],
    ]).view;
    text.dispatch({ changes: { from: 2, to: 4 } });
    expect(levelPairs(text.state)).toEqual([
      [2, 2],
      [3, 1],
    ]);
  });

  it("pasted lines take the level of the line they went into, and a pasted heading sets it for the lines after", () => {
    const { view } = mount("ab", [[1, 2]]);
    insertAt(view, 2, "\nq\n# R\ns");
    expect(levelPairs(view.state)).toEqual([
      [1, 2],
      [2, 2],
      [4, 1],
    ]);
  });

  it("undo after Tab puts the earlier levels back exactly, and redo repeats them", () => {
    const { view, sink } = mount("<a\nb\nc>", [[2, 1]]);
    shiftIndent(view, 1);
    expect(levelPairs(view.state)).toEqual([
      [1, 1],
      [2, 2],
      [3, 1],
    ]);
    undo(view);
    expect(levelPairs(view.state)).toEqual([[2, 1]]);
    redo(view);
    expect(levelPairs(view.state)).toEqual([
      [1, 1],
      [2, 2],
      [3, 1],
    ]);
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
