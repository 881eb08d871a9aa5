// Typing "[" and then "]" at the start of a line (after blanks) makes it a task.
import { EditorSelection, Prec, Transaction } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { inFencedCode } from "../lines";

/** The input handler of "]", at highest precedence. */
export const taskBracketInput = Prec.highest(
  EditorView.inputHandler.of((view, from, to, text) => {
    const { state } = view;
    if (text !== "]" || from !== to) return false;
    const line = state.doc.lineAt(from);
    const before = /^([ \t]*)\[$/.exec(state.doc.sliceString(line.from, from));
    if (!before || inFencedCode(state, line)) return false;
    const closing = state.doc.sliceString(from, from + 1) === "]" ? 1 : 0;
    const insert = `${before[1]}- [ ] `;
    view.dispatch({
      changes: { from: line.from, to: from + closing, insert },
      selection: EditorSelection.cursor(line.from + insert.length),
      annotations: Transaction.userEvent.of("input"),
    });
    return true;
  }),
);
