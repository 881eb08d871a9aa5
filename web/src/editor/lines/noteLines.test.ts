import { EditorState, Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import type { RangeSet } from "@codemirror/state";
import type { GutterMarker } from "@codemirror/view";
import { headingGutter, pillHeaderGutter } from "../folds";
import { cleanLevels, explicitLevels, indentLevelsField, setLineLevel } from "./indentLevels";
import { noteDoc } from "./noteDoc";
import { linesReadAgain, noteLines, noteLinesOf } from "./noteLines";
import { referencePass, trickyNote } from "../testing/lineReference";
import { randomEdit, randomNote, seeded } from "../testing/randomNotes";

function rows(set: RangeSet<GutterMarker>): [number, string | undefined][] {
  const out: [number, string | undefined][] = [];
  set.between(0, Number.MAX_SAFE_INTEGER, (from, _to, marker) => void out.push([from, marker.elementClass]));
  return out;
}

const gutters = [headingGutter, pillHeaderGutter];

// What a pass says about each line, in a form that compares across texts.
function passOf(doc: Text) {
  const lines = noteLinesOf(doc);
  return {
    pills: lines.pills.map((pill) => ({ ...pill })),
    pillOfLine: [...lines.pillOfLine],
    fenced: [...lines.fenced],
    headings: [...lines.headings],
  };
}

describe("the line pass of an edited note", () => {
  it("equals a pass over the whole new text after every random edit, and so do the gutter rows and the levels' rules", () => {
    const next = seeded(7);
    for (let round = 0; round < 40; round++) {
      const doc = randomNote(next, 30);
      let state = EditorState.create({
        doc,
        extensions: [noteLines, indentLevelsField, gutters, EditorState.lineSeparator.of("\n")],
      });
      // Levels on every third line, so that edits have entries to move, drop and check.
      const starts: number[] = [];
      for (let n = 1; n <= state.doc.lines; n += 3) starts.push(state.doc.line(n).from);
      state = state.update({ effects: starts.map((from, i) => setLineLevel.of({ from, level: 1 + (i % 5) })) }).state;
      for (let edit = 0; edit < 25; edit++) {
        state = state.update({ changes: randomEdit(next, state.doc) }).state;
        const fresh = Text.of(state.doc.toString().split("\n"));
        expect(passOf(state.doc), `after edit ${edit} of round ${round}:\n${state.doc.toString()}`).toEqual(
          passOf(fresh),
        );
        const freshState = EditorState.create({
          doc: fresh,
          extensions: [gutters, EditorState.lineSeparator.of("\n")],
        });
        for (const gutter of gutters)
          expect(rows(state.field(gutter)), `gutter rows after edit ${edit}`).toEqual(rows(freshState.field(gutter)));
        const levels = explicitLevels(state);
        expect(cleanLevels(levels, state.doc), `levels after edit ${edit} of round ${round}`).toEqual(levels);
      }
    }
  });
});

describe("the line pass against a plain reading of each line", () => {
  it("finds the same pills, fences and headings in random notes, split by the note's text or read from any document, and after edits", () => {
    const next = seeded(11);
    const headingRows = (doc: Text) =>
      rows(
        EditorState.create({ doc, extensions: [noteLines, headingGutter, EditorState.lineSeparator.of("\n")] }).field(
          headingGutter,
        ),
      );
    for (let round = 0; round < 60; round++) {
      const text = trickyNote(next, 1 + Math.floor(next() * 60));
      const expected = referencePass(text);
      expect(passOf(noteDoc(text)), `round ${round}:\n${text}`).toEqual(expected);
      expect(passOf(Text.of(text.split("\n"))), `round ${round}, any document`).toEqual(expected);
      const starts = [0];
      for (const line of text.split("\n")) starts.push(starts[starts.length - 1]! + line.length + 1);
      const expectedRows = expected.headings.map(([n, level]) => [starts[n - 1], `cm-heading-gutter-${level}`]);
      expect(headingRows(noteDoc(text)), `heading rows of round ${round}`).toEqual(expectedRows);
      expect(headingRows(Text.of(text.split("\n"))), `heading rows of round ${round}, any document`).toEqual(
        expectedRows,
      );
      let state = EditorState.create({
        doc: noteDoc(text),
        extensions: [noteLines, EditorState.lineSeparator.of("\n")],
      });
      for (let edit = 0; edit < 10; edit++) {
        state = state.update({ changes: randomEdit(next, state.doc) }).state;
        expect(passOf(state.doc), `after edit ${edit} of round ${round}:\n${state.doc.toString()}`).toEqual(
          referencePass(state.doc.toString()),
        );
      }
    }
  });
});

describe("what the line pass reads again", () => {
  const note = [
    "# Uno",
    "texto",
    "```",
    "código",
    "```",
    "texto",
    ":::pill [ ] p",
    "  cuerpo",
    "fin",
    ...Array.from({ length: 500 }, (_, i) => `línea ${i}`),
  ].join("\n");

  it.each([
    ["a letter in a plain line", 10, "x", 10, 10],
    ["a letter in fenced code, from the fence's opening to past its close", 4, "x", 3, 6],
    ["a letter in a pill's body, from its header to past its end", 8, "x", 7, 9],
    ["a new line after a heading", 1, "\n", 1, 2],
  ])("%s", (_name, lineNumber, insert, fromLine, toLine) => {
    const state = EditorState.create({ doc: note, extensions: [noteLines] });
    const at = state.doc.line(lineNumber).to;
    const after = state.update({ changes: { from: at, insert } }).state;
    const again = linesReadAgain(state.doc, after.doc);
    expect([again?.fromLine, again?.toLine]).toEqual([fromLine, toLine]);
  });
});

describe("lines longer than the part read first", () => {
  it("reads a long pill header, fence and heading whole", () => {
    const title = "t".repeat(300);
    const doc = Text.of([`:::pill [x] ${title}`, "  cuerpo", "```" + "i".repeat(300), "# no", "```", `## ${title}`]);
    const lines = noteLinesOf(doc);
    expect(
      lines.pills.map((pill) => ({
        title: pill.title,
        checked: pill.checked,
        lastLine: pill.lastLine,
        headerTo: pill.headerTo,
      })),
    ).toEqual([{ title, checked: true, lastLine: 2, headerTo: doc.line(1).to }]);
    expect([...lines.fenced]).toEqual([0, 0, 0, 1, 1, 1, 0]);
    expect([...lines.headings]).toEqual([[6, 2]]);
  });
});
