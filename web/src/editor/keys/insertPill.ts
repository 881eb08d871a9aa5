// The top bar's "new pill": a pill header after the cursor's line or pill, or in place of a
// blank line; an empty new pill is only revisited.
import { EditorSelection } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";
import type { EditorView } from "@codemirror/view";
import { pillAt, pillEnd } from "../lines";

/** The text of a new pill header. */
const newPillText = ":::pill [ ] ";

/** Inserts a pill at the cursor's line. */
export function insertPill(view: EditorView): void {
  const { state } = view;
  const line = state.doc.lineAt(state.selection.main.head);
  const pill = pillAt(state, line.number);
  const focus = () => queueMicrotask(() => view.focus());
  if (pill && pill.title.trim() === "" && pill.lastLine === pill.headerLine) {
    view.dispatch({ selection: EditorSelection.cursor(pill.titleFrom), scrollIntoView: true });
    focus();
    return;
  }
  let from: number;
  let to: number;
  let insert: string;
  if (pill) {
    from = to = pillEnd(state, pill);
    insert = state.lineBreak + newPillText;
  } else if (line.text.trim() !== "") {
    from = to = line.to;
    insert = state.lineBreak + newPillText;
  } else {
    from = line.from;
    to = line.to;
    insert = newPillText;
  }
  view.dispatch({
    changes: { from, to, insert },
    selection: EditorSelection.cursor(from + insert.length),
    userEvent: "input",
    annotations: isolateHistory.of("full"),
    scrollIntoView: true,
  });
  focus();
}
