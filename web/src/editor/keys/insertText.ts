// Text that the rest of the page hands to the editor (dictation): inserted at the selection,
// continuing a pill's body prefix on every new line.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { pillAt } from "../lines";

/** Inserts `text` at the main selection; an empty text does nothing. */
export function insertText(view: EditorView, text: string): void {
  if (text === "") return;
  const { state } = view;
  const sel = state.selection.main;
  let insert = text.replace(/\r\n?/g, "\n");
  const before = sel.from > 0 ? state.doc.sliceString(sel.from - 1, sel.from) : "";
  if (before !== "" && !/\s/.test(before)) insert = " " + insert;
  const line = state.doc.lineAt(sel.from);
  const pill = pillAt(state, line.number);
  if (pill && insert.includes("\n") && !(line.number === pill.headerLine && sel.from < pill.titleFrom)) {
    insert = insert.replace(/\n/g, "\n" + pill.bodyPrefix);
  }
  view.dispatch({
    changes: { from: sel.from, to: sel.to, insert },
    selection: EditorSelection.cursor(sel.from + insert.length),
    userEvent: "input",
    scrollIntoView: true,
  });
  view.focus();
}
