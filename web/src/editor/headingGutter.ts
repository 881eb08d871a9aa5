// Gutter rows of heading lines carry the heading's level, so that the theme can give them the
// heading's larger row height.
import { RangeSet, StateField, type EditorState } from "@codemirror/state";
import { GutterMarker, gutterLineClass } from "@codemirror/view";
import { modelHeadings } from "./indentLevels";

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

function headingRows(state: EditorState): RangeSet<GutterMarker> {
  const ranges = [...modelHeadings(state)]
    .sort((a, b) => a[0] - b[0])
    .map(([line, level]) => rows[level - 1]!.range(state.doc.line(line).from));
  return RangeSet.of(ranges);
}

const headingRowField = StateField.define<RangeSet<GutterMarker>>({
  create: headingRows,
  update: (value, tr) => (tr.docChanged ? headingRows(tr.state) : value),
  provide: (field) => gutterLineClass.from(field),
});

/** The gutter line classes "cm-heading-gutter-1" … "cm-heading-gutter-5". */
export const headingGutter = headingRowField;
