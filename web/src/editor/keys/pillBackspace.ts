// Backspace at the edges of pill lines: at the header's start the pill comes apart, at a body
// line's start an empty line goes and a line with text leaves the pill.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { pillAt, ruleEdit } from "../lines";
import { unwrapPill } from "./unwrapPill";

/** Backspace with one empty selection on a pill line; false when the rule does not apply. */
export function pillBackspace(view: EditorView): boolean {
  const { state } = view;
  const sel = state.selection.main;
  if (state.selection.ranges.length !== 1 || !sel.empty) return false;
  const line = state.doc.lineAt(sel.head);
  const pill = pillAt(state, line.number);
  if (!pill) return false;
  if (line.number === pill.headerLine) {
    if (sel.head === pill.titleFrom || sel.head === pill.markerFrom || sel.head === line.from)
      return unwrapPill(view, pill);
    return false;
  }
  const prefixEnd = line.from + pill.bodyPrefix.length;
  if (sel.head !== line.from && sel.head !== prefixEnd) return false;
  if (line.number > 1 && line.text.slice(pill.bodyPrefix.length).trim() === "") {
    view.dispatch(
      ruleEdit(
        { changes: { from: line.from - 1, to: line.to }, selection: EditorSelection.cursor(line.from - 1) },
        "delete.backward",
      ),
    );
    return true;
  }
  const blanks = line.from + pill.indent.length;
  view.dispatch(ruleEdit({ changes: { from: blanks, to: blanks + 2 } }, "delete.backward"));
  return true;
}
