// Typing inside a prefix that a control hides (before a pill header's box, before a task's
// checkbox, inside a pill body prefix) writes where the visible text starts instead.
import { EditorSelection, Prec, Transaction } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { pillAt, taskAt } from "../lines";

function targetOf(view: EditorView, pos: number): number | null {
  const { state } = view;
  const line = state.doc.lineAt(pos);
  const pill = pillAt(state, line.number);
  if (pill && pill.headerLine === line.number) return pos <= pill.markerFrom ? pill.titleFrom : null;
  const task = taskAt(state, line);
  if (task) return pos <= task.from ? task.to : null;
  if (pill) {
    const prefixEnd = line.from + pill.bodyPrefix.length;
    return pos <= prefixEnd - 1 ? prefixEnd : null;
  }
  return null;
}

/** The input handler of hidden prefixes, at highest precedence. */
export const hiddenPrefixTyping = Prec.highest(
  EditorView.inputHandler.of((view, from, to, text) => {
    if (from !== to || text.includes("\n") || view.state.selection.ranges.length !== 1 || view.composing) return false;
    const target = targetOf(view, from);
    if (target === null || target === from) return false;
    view.dispatch({
      changes: { from: target, insert: text },
      selection: EditorSelection.cursor(target + text.length),
      annotations: Transaction.userEvent.of("input.type"),
      scrollIntoView: true,
    });
    return true;
  }),
);
