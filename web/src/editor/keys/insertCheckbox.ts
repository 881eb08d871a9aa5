// The top bar's "new task": the cursor's line becomes a task.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { headingLevelAt, listItemAt, taskAt } from "../lines";

const taskMarker = "- [ ] ";

/** Makes the cursor's line a task (or moves to the marker of one that already is). */
export function insertCheckbox(view: EditorView): void {
  const { state } = view;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const task = taskAt(state, line);
  if (task) {
    view.dispatch({ selection: EditorSelection.cursor(task.to), scrollIntoView: true });
  } else if (headingLevelAt(state, line) !== 0) {
    const insert = state.lineBreak + taskMarker;
    view.dispatch({
      changes: { from: line.to, insert },
      selection: EditorSelection.cursor(line.to + insert.length),
      userEvent: "input",
      scrollIntoView: true,
    });
  } else {
    const item = listItemAt(state, line);
    const from = line.from;
    const to = item ? item.to : line.from + /^[ \t]*/.exec(line.text)![0].length;
    const insert = item ? item.indent + taskMarker : state.doc.sliceString(line.from, to) + taskMarker;
    const markerEnd = from + insert.length;
    const mapped = head <= to ? markerEnd : head - (to - from) + insert.length;
    view.dispatch({
      changes: { from, to, insert },
      selection: EditorSelection.cursor(mapped),
      userEvent: "input",
      scrollIntoView: true,
    });
  }
  view.focus();
}
