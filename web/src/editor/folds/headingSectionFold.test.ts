// @vitest-environment jsdom
import { foldable } from "@codemirror/language";
import { EditorState } from "@codemirror/state";
import { describe, expect, it, vi } from "vitest";
import { explicitLevels, indentLevelsField, levelSetOf, noteLines } from "../lines";
import * as indentLevels from "../lines/indentLevels";
import { setLineLevel } from "../lines/indentLevels";
import { noteView, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";
import { randomEdit, randomNote, seeded } from "../testing/randomNotes";
import { headingSectionFold } from "./headingSectionFold";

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
  it("keeps the ends of sections an edit did not reach, and walks again only those it did", () => {
    // Section A is read over lines 1-3 and B over 5-7; lines 4 and 8 lie outside both.
    const { view } = mount("## A\nx\n\np\n## B\nz\n\nq", [
      [2, 2],
      [6, 2],
    ]);
    // Each heading's line and its section's last line.
    const sections = () =>
      [1, 2, 3, 4, 5, 6, 7, 8, 9]
        .filter((n) => n <= view.state.doc.lines && view.state.doc.line(n).text.startsWith("## "))
        .map((n) => {
          const at = view.state.doc.line(n);
          const range = foldable(view.state, at.from, at.to);
          return [n, range && view.state.doc.lineAt(range.to).number];
        });
    const walks = vi.mocked(indentLevels.walkEffectiveLevels);
    expect(sections()).toEqual([
      [1, 2],
      [5, 6],
    ]);
    const cases: { atEndOf: number; insert: string; sections: (number | null)[][]; walkedFrom: number[] }[] = [
      // A key below both sections keeps both.
      {
        atEndOf: 8,
        insert: "q",
        sections: [
          [1, 2],
          [5, 6],
        ],
        walkedFrom: [],
      },
      // A key inside B's section leaves every line's level as it was: both are kept.
      {
        atEndOf: 6,
        insert: "z",
        sections: [
          [1, 2],
          [5, 6],
        ],
        walkedFrom: [],
      },
      // A line more between the sections keeps A and moves B down, unwalked.
      {
        atEndOf: 4,
        insert: "\np",
        sections: [
          [1, 2],
          [6, 7],
        ],
        walkedFrom: [],
      },
      // The line after a section is read too: a deeper heading there takes it in (and the
      // drawn fold markers ask for the new heading's own section).
      {
        atEndOf: 3,
        insert: "### s",
        sections: [
          [1, 3],
          [6, 7],
        ],
        walkedFrom: [2, 4],
      },
    ];
    for (const { atEndOf, insert, sections: expected, walkedFrom } of cases) {
      walks.mockClear();
      view.dispatch({ changes: { from: view.state.doc.line(atEndOf).to, insert } });
      expect(sections(), `after typing at line ${atEndOf}`).toEqual(expected);
      expect(
        walks.mock.calls.map(([, from]) => from),
        `walks after typing at line ${atEndOf}`,
      ).toEqual(walkedFrom);
    }
  });

  it("answers as a state made from the text after every random edit, whatever ends it kept", () => {
    const next = seeded(5);
    const extensions = [noteLines, headingSectionFold, EditorState.lineSeparator.of("\n")];
    const sections = (state: EditorState) => {
      const found: [number, number | null][] = [];
      for (let n = 1; n <= state.doc.lines; n++) {
        const line = state.doc.line(n);
        const range = foldable(state, line.from, line.to);
        found.push([n, range && state.doc.lineAt(range.to).number]);
      }
      return found;
    };
    for (let round = 0; round < 30; round++) {
      let state = EditorState.create({ doc: randomNote(next, 30), extensions: [indentLevelsField, extensions] });
      const starts: number[] = [];
      for (let n = 2; n <= state.doc.lines; n += 2) starts.push(state.doc.line(n).from);
      state = state.update({ effects: starts.map((from, i) => setLineLevel.of({ from, level: 1 + (i % 4) })) }).state;
      for (let edit = 0; edit < 20; edit++) {
        // Every section is asked for, so that the next edit has ends to keep or drop.
        sections(state);
        state = state.update({ changes: randomEdit(next, state.doc) }).state;
        const levels = levelSetOf(explicitLevels(state));
        const fresh = EditorState.create({
          doc: state.doc.toString(),
          extensions: [indentLevelsField.init(() => levels), extensions],
        });
        expect(sections(state), `after edit ${edit} of round ${round}:\n${state.doc.toString()}`).toEqual(
          sections(fresh),
        );
      }
    }
  });
});
