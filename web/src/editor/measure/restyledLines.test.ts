import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import { EditorState, Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { noteLines, noteMarkdownLanguage } from "../lines";
import {
  lineRanges,
  linesReadAgainBy,
  linesRestyledBy,
  mapStretches,
  mergedStretches,
  withEdits,
  type Edits,
  type Stretch,
} from "./restyledLines";

const parsed = (state: EditorState) => {
  ensureSyntaxTree(state, state.doc.length, 10_000);
  return state;
};

// The lines (first and last) that the edits, each replacing `from`..`to` of line `line` with
// `insert`, may have restyled; offsets count from the line's start, and -1 is the line break
// before it.
function restyled(
  lines: readonly string[],
  ...steps: [line: number, insert: string, from: number, to?: number][]
): [number, number] {
  let state = parsed(EditorState.create({ doc: lines.join("\n"), extensions: [noteLines, noteMarkdownLanguage] }));
  let edits: Edits | null = null;
  let stretches: Stretch[] = [];
  for (const [line, insert, from, to = from] of steps) {
    const start = state.doc.line(line).from;
    const tr = state.update({ changes: { from: start + from, to: start + to, insert } });
    state = parsed(tr.state);
    stretches = [...mapStretches(stretches, tr.changes, state.doc), linesReadAgainBy(tr)!];
    edits = withEdits(edits, tr);
  }
  const restyledLines = linesRestyledBy(edits!, state);
  const [all] = mergedStretches([...stretches, ...restyledLines]).map((s) => [
    state.doc.lineAt(s.from).number,
    state.doc.lineAt(s.to).number,
  ]);
  return all as [number, number];
}

describe("lines an edit may restyle", () => {
  const note = [
    "# Título",
    "",
    "uno dos",
    "tres cuatro",
    "",
    "cinco",
    "",
    "- seis",
    "- siete",
    "",
    "ocho",
    "",
    "nueve",
  ];

  it.each([
    ["a key in a paragraph: its lines", 4, "x", 11, 11, [3, 4]],
    ["a key in a list: the whole list", 9, "x", 7, 7, [8, 9]],
    ["an opened fence: every line after it", 6, "```", 0, 5, [6, 13]],
    ["text typed on the blank line between two paragraphs: both, now one", 5, "más", 0, 0, [3, 6]],
    ["a blank line removed: both paragraphs", 5, "", -1, 0, [3, 5]],
  ] as const)("%s", (_name, line, insert, from, to, expected) => {
    expect(restyled(note, [line, insert, from, to])).toEqual(expected);
  });

  it("reads the tree once for edits one after another, before the first and after the last", () => {
    // The first key joins the paragraphs around the blank line; the second lands in the lower one.
    expect(restyled(note, [5, "x", 0], [6, "y", 5])).toEqual([3, 6]);
  });

  it("runs from the last block the old tree has to the end when that tree does not reach the edit", () => {
    const doc = Array.from({ length: 3000 }, (_, i) => `línea ${i}`).join("\n\n");
    const state = EditorState.create({ doc, extensions: [noteLines, noteMarkdownLanguage] });
    const tr = state.update({ changes: { from: doc.length, insert: "x" } });
    const tree = syntaxTree(state);
    expect(tree.length).toBeLessThan(doc.length / 2);
    const [stretch] = linesRestyledBy(withEdits(null, tr), parsed(tr.state));
    expect(stretch!.from).toBeLessThanOrEqual(tree.length);
    expect(stretch!.from).toBeGreaterThan(tree.length - 40);
    expect(stretch!.to).toBe(tr.state.doc.length);
  });
});

describe("stretches", () => {
  const doc = Text.of(["a", "bb", "ccc", "dddd", "e"]);

  it("move with the text and keep to whole lines", () => {
    const state = EditorState.create({ doc });
    const changes = state.changes({ from: 0, insert: "xy\n" });
    const line = (n: number) => ({ from: doc.line(n).from, to: doc.line(n).to });
    const moved = mapStretches([line(2), line(4)], changes, changes.apply(doc));
    expect(lineRanges(changes.apply(doc), moved)).toEqual([
      [3, 3],
      [5, 5],
    ]);
  });

  it("become ranges of lines that neither overlap nor touch", () => {
    const at = (n: number) => doc.line(n).from;
    expect(
      lineRanges(doc, [
        { from: at(4), to: at(5) },
        { from: at(1), to: at(1) },
        { from: at(2), to: at(3) },
      ]),
    ).toEqual([[1, 5]]);
    expect(
      lineRanges(doc, [
        { from: at(4), to: at(4) },
        { from: at(1), to: at(2) },
      ]),
    ).toEqual([
      [1, 2],
      [4, 4],
    ]);
  });
});
