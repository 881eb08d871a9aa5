// Gutter rows of heading lines carry the heading's level, so that the theme can give them the
// heading's larger row height. After an edit only the lines that the line pass read again get
// their rows anew; the others move with the text.
import {
  RangeSet,
  RangeSetBuilder,
  StateField,
  type EditorState,
  type Range,
  type Text,
  type Transaction,
} from "@codemirror/state";
import { GutterMarker, gutterLineClass } from "@codemirror/view";
import { linesOfDoc, linesReadAgain, type NoteLineScan, noteLinesOf } from "../lines";

class HeadingRow extends GutterMarker {
  constructor(readonly level: number) {
    super();
    this.elementClass = `cm-heading-gutter-${level}`;
  }
  eq(other: GutterMarker): boolean {
    return other instanceof HeadingRow && other.level === this.level;
  }
}

const rows = [1, 2, 3, 4, 5].map((level) => new HeadingRow(level));

function rowsOfLines(doc: Text, lines: NoteLineScan, fromLine: number, toLine: number): Range<GutterMarker>[] {
  const ranges: Range<GutterMarker>[] = [];
  for (let n = fromLine; n <= toLine; n++) {
    const level = lines.headingLevels[n]!;
    if (level > 0) ranges.push(rows[level - 1]!.range(doc.line(n).from));
  }
  return ranges;
}

// A note's rows when it opens: line starts are counted along the split lines rather than
// looked up in the document's tree per heading, and the set is built as it goes.
function headingRows(state: EditorState): RangeSet<GutterMarker> {
  const levels = noteLinesOf(state.doc).headingLevels;
  const lines = linesOfDoc(state.doc);
  const builder = new RangeSetBuilder<GutterMarker>();
  let from = 0;
  for (let n = 1; n <= lines.length; n++) {
    const level = levels[n]!;
    if (level > 0) builder.add(from, from, rows[level - 1]!);
    from += lines[n - 1]!.length + 1;
  }
  return builder.finish();
}

/**
 * The rows of a pass over the lines that `tr` leaves after `value`: moved with the text, and
 * made again over the lines the pass read again.
 */
export function carriedRows(
  value: RangeSet<GutterMarker>,
  tr: Transaction,
  rowsOf: (doc: Text, lines: NoteLineScan, fromLine: number, toLine: number) => Range<GutterMarker>[],
  fresh: (state: EditorState) => RangeSet<GutterMarker>,
): RangeSet<GutterMarker> {
  const lines = noteLinesOf(tr.state.doc);
  const again = linesReadAgain(tr.startState.doc, tr.state.doc);
  if (!again) return fresh(tr.state);
  const doc = tr.state.doc;
  const from = doc.line(again.fromLine).from;
  const to = doc.line(again.toLine).to;
  return value.map(tr.changes).update({
    filterFrom: from,
    filterTo: to,
    filter: (at) => at < from || at > to,
    add: rowsOf(doc, lines, again.fromLine, again.toLine),
  });
}

const headingRowField = StateField.define<RangeSet<GutterMarker>>({
  create: headingRows,
  update: (value, tr) => (tr.docChanged ? carriedRows(value, tr, rowsOfLines, headingRows) : value),
  provide: (field) => gutterLineClass.from(field),
});

/** The gutter line classes "cm-heading-gutter-1" … "cm-heading-gutter-5". */
export const headingGutter = headingRowField;
