// Gutter rows of pill headers are marked, so that the theme can hide their fold marker.
import { RangeSet, StateField, type EditorState, type Range, type Text } from "@codemirror/state";
import { GutterMarker, gutterLineClass } from "@codemirror/view";
import { carriedRows } from "./headingGutter";
import { type NoteLineScan, scanPills } from "../lines";

class ClassMarker extends GutterMarker {
  constructor(readonly name: string) {
    super();
    this.elementClass = name;
  }
  eq(other: GutterMarker): boolean {
    return other instanceof ClassMarker && other.name === this.name;
  }
}

/** A gutter marker that only gives its row a class. */
export function gutterClass(name: string): GutterMarker {
  return new ClassMarker(name);
}

const headerRow = gutterClass("cm-pill-header-gutter");

function headerRows(state: EditorState): RangeSet<GutterMarker> {
  return RangeSet.of(scanPills(state).map((pill) => headerRow.range(pill.headerFrom)));
}

function headersOfLines(_doc: Text, lines: NoteLineScan, fromLine: number, toLine: number): Range<GutterMarker>[] {
  return lines.pills
    .filter((pill) => pill.headerLine >= fromLine && pill.headerLine <= toLine)
    .map((pill) => headerRow.range(pill.headerFrom));
}

/** The gutter line class "cm-pill-header-gutter" on every pill header. */
export const pillHeaderGutter = StateField.define<RangeSet<GutterMarker>>({
  create: headerRows,
  update: (value, tr) => (tr.docChanged ? carriedRows(value, tr, headersOfLines, headerRows) : value),
  provide: (field) => gutterLineClass.from(field),
});
