import { ensureSyntaxTree } from "@codemirror/language";
import { EditorState, Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { noteMarkdownLanguage } from "./noteMarkdownLanguage";
import { noteLines } from "./noteLines";
import { lineRanges, linesRestyledBy, mapStretches } from "./restyledLines";

const parsed = (state: EditorState) => {
  ensureSyntaxTree(state, state.doc.length, 10_000);
  return state;
};

// The lines (first and last) that replacing `from`..`to` of line `line` with `insert` may have
// restyled; the offsets count from the line's start, and -1 is the line break before it.
function restyled(lines: readonly string[], line: number, insert: string, from: number, to = from): [number, number] | null {
  const state = parsed(EditorState.create({ doc: lines.join("\n"), extensions: [noteLines, noteMarkdownLanguage] }));
  const start = state.doc.line(line).from;
  const tr = state.update({ changes: { from: start + from, to: start + to, insert } });
  parsed(tr.state);
  const stretch = linesRestyledBy(tr);
  return stretch && [tr.state.doc.lineAt(stretch.from).number, tr.state.doc.lineAt(stretch.to).number];
}

describe("lines an edit may restyle", () => {
  const note = ["# Título", "", "uno dos", "tres cuatro", "", "cinco", "", "- seis", "- siete", "", "ocho", "", "nueve"];

  it.each([
    ["a key in a paragraph: its lines", 4, "x", 11, 11, [3, 4]],
    ["a key in a list: the whole list", 9, "x", 7, 7, [8, 9]],
    ["an opened fence: every line after it", 6, "```", 0, 5, [6, 13]],
    ["text typed on the blank line between two paragraphs: both, now one", 5, "más", 0, 0, [3, 6]],
    ["a blank line removed: both paragraphs", 5, "", -1, 0, [3, 5]],
  ] as const)("%s", (_name, line, insert, from, to, expected) => {
    expect(restyled(note, line, insert, from, to)).toEqual(expected);
  });

  it("is unknown when the old tree does not reach the edit", () => {
    const doc = Array.from({ length: 3000 }, (_, i) => `línea ${i}`).join("\n\n");
    const state = EditorState.create({ doc, extensions: [noteLines, noteMarkdownLanguage] });
    const tr = state.update({ changes: { from: doc.length, insert: "x" } });
    expect(linesRestyledBy(tr)).toBeNull();
  });
});

describe("stretches", () => {
  const doc = Text.of(["a", "bb", "ccc", "dddd", "e"]);

  it("move with the text and keep to whole lines", () => {
    const state = EditorState.create({ doc });
    const changes = state.changes({ from: 0, insert: "xy\n" });
    const line = (n: number) => ({ from: doc.line(n).from, to: doc.line(n).to });
    const moved = mapStretches([line(2), line(4)], changes, changes.apply(doc));
    expect(lineRanges(changes.apply(doc), moved)).toEqual([[3, 3], [5, 5]]);
  });

  it("become ranges of lines that neither overlap nor touch", () => {
    const at = (n: number) => doc.line(n).from;
    expect(lineRanges(doc, [{ from: at(4), to: at(5) }, { from: at(1), to: at(1) }, { from: at(2), to: at(3) }])).toEqual([[1, 5]]);
    expect(lineRanges(doc, [{ from: at(4), to: at(4) }, { from: at(1), to: at(2) }])).toEqual([[1, 2], [4, 4]]);
  });
});
