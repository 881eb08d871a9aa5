// Typing "#" at the edge of a line's marks, or where only blanks stand before the cursor, makes
// the line a heading one level deeper than it is now.
import { EditorSelection, Prec } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { effectiveLevels, headingMarks, inCodeBlock, pillAt, ruleEdit } from "../lines";

/** The input handler of "#", at highest precedence. */
export const headingHashInput = Prec.highest(
  EditorView.inputHandler.of((view, from, to, text) => {
    const { state } = view;
    if (text !== "#" || from !== to || state.selection.ranges.length !== 1) return false;
    const line = state.doc.lineAt(from);
    if (pillAt(state, line.number) || inCodeBlock(state, line)) return false;
    const run = /^([ \t]*)(#*)/.exec(line.text)!;
    const runStart = line.from + run[1]!.length;
    const runEnd = runStart + run[2]!.length;
    const atEdge = from === runStart || from === runEnd;
    const blankBefore = state.doc.sliceString(line.from, from).trim() === "";
    if (!atEdge && !blankBefore) return false;
    const heading = headingMarks(line.text);
    if (heading === 5) return true;
    const current = heading > 0 ? heading : (effectiveLevels(state).levels[line.number] ?? 0);
    const level = Math.min(5, Math.max(1, current + 1));
    const marks = "#".repeat(level);
    const to2 = heading > 0 && atEdge ? runEnd : from;
    view.dispatch(
      ruleEdit(
        {
          changes: { from: line.from, to: to2, insert: marks },
          selection: EditorSelection.cursor(line.from + marks.length),
        },
        "input.type",
      ),
    );
    return true;
  }),
);
