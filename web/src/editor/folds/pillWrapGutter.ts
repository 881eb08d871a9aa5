// A pill header shows a gutter fold marker only for folding its own wrapped title: when a fold
// starts inside the header line, or when the line has a wrap fold start.
import { RangeSet, StateField, type EditorState } from "@codemirror/state";
import { foldedRanges, foldState } from "@codemirror/language";
import { type GutterMarker, gutterLineClass } from "@codemirror/view";
import { foldStarts } from "./foldStarts";
import { gutterClass } from "./pillHeaderGutter";
import { scanPills } from "../lines";

const closed = gutterClass("cm-pill-wrap-closed");
const open = gutterClass("cm-pill-wrap-open");

function wrapRows(state: EditorState): RangeSet<GutterMarker> {
  const starts = state.field(foldStarts, false);
  const folded = foldedRanges(state);
  const rows = [];
  for (const pill of scanPills(state)) {
    let foldedInside = false;
    folded.between(pill.headerFrom, pill.headerTo, (from) => {
      if (from >= pill.headerFrom && from < pill.headerTo) {
        foldedInside = true;
        return false;
      }
      return undefined;
    });
    if (foldedInside) rows.push(closed.range(pill.headerFrom));
    else if (starts?.has(pill.headerFrom)) rows.push(open.range(pill.headerFrom));
  }
  return RangeSet.of(rows);
}

/** The gutter line classes "cm-pill-wrap-closed" and "cm-pill-wrap-open" of pill headers. */
export const pillWrapGutter = StateField.define<RangeSet<GutterMarker>>({
  create: wrapRows,
  update(value, tr) {
    const changed =
      tr.docChanged ||
      tr.startState.field(foldStarts, false) !== tr.state.field(foldStarts, false) ||
      tr.startState.field(foldState, false) !== tr.state.field(foldState, false);
    return changed ? wrapRows(tr.state) : value;
  },
  provide: (field) => gutterLineClass.from(field),
});
