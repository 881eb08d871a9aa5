// Delete at the edges of pills and tasks: never merges two pills, pulls a pill up over a blank
// line, joins a pill's own body line or a task line into the line above it.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { isPillCollapsed, pillAt, ruleEdit, taskAt } from "../lines";
import { joinTaskLine } from "./joinedLine";
import { unwrapPill } from "./unwrapPill";

/** The Delete key (and Ctrl-d) of notes; false leaves the key to the next bindings. */
export function deleteForwardKey(view: EditorView): boolean {
  const { state } = view;
  const sel = state.selection.main;
  if (state.selection.ranges.length !== 1 || !sel.empty) return false;
  const head = sel.head;
  const line = state.doc.lineAt(head);
  const pill = pillAt(state, line.number);
  if (pill && line.number === pill.headerLine && (head === line.from || head === pill.markerFrom))
    return unwrapPill(view, pill);
  if (pill && line.number !== pill.headerLine && head === line.from) {
    const blanks = line.from + pill.indent.length;
    view.dispatch(
      ruleEdit(
        { changes: { from: blanks, to: blanks + 2 }, selection: EditorSelection.cursor(line.from) },
        "delete.forward",
      ),
    );
    return true;
  }
  if (head !== line.to || line.number === state.doc.lines) return false;
  if (pill && line.number === pill.headerLine && isPillCollapsed(state, pill)) return true;
  const next = state.doc.line(line.number + 1);
  const nextPill = pillAt(state, next.number);
  if (nextPill && nextPill.headerLine === next.number) {
    if (pill) return true;
    if (line.text.trim() !== "") return unwrapPill(view, nextPill, head);
    view.dispatch(
      ruleEdit(
        { changes: { from: line.from, to: next.from }, selection: EditorSelection.cursor(line.from) },
        "delete.forward",
      ),
    );
    return true;
  }
  const task = taskAt(state, next);
  if (pill && nextPill === pill && !task) {
    view.dispatch(
      ruleEdit(
        { changes: { from: line.to, to: next.from + pill.bodyPrefix.length }, selection: EditorSelection.cursor(head) },
        "delete.forward",
      ),
    );
    return true;
  }
  if (task) return joinTaskLine(view, next, task, "delete.forward");
  return false;
}
