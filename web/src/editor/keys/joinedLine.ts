// Joining a task line into the line above, remembered until the next edit so that Enter right
// away gives the task back exactly as it was.
import { EditorSelection, StateEffect, StateField, type Line } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { IndentLevel } from "../../documents/noteTabs";
import { explicitLevels, isLayoutOnly, restoreSelectionMark, ruleEdit, type TaskMarker } from "../lines";

/** The last task line joined into the line above. */
export interface JoinedLine {
  /** End of the upper line: where the separator starts. */
  from: number;
  /** After the separator. */
  to: number;
  /** What the join took away: line break, indentation and task marker. */
  removed: string;
  /** The text length right after the join. */
  joinedLength: number;
  /** The explicit levels before the join. */
  originalIndent: IndentLevel[];
}

/** Records a join. */
const recordJoinedLine = StateEffect.define<JoinedLine>();

/** The last join, until any transaction that does not only carry layout. */
export const joinedLineField = StateField.define<JoinedLine | null>({
  create: () => null,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(recordJoinedLine)) return effect.value;
    return isLayoutOnly(tr) ? value : null;
  },
});

/**
 * Joins a task line (not the first line) into the line above; the cursor ends after the
 * separator.
 */
export function joinTaskLine(view: EditorView, line: Line, task: TaskMarker, userEvent: string): boolean {
  if (line.number === 1) return false;
  const { state } = view;
  const above = state.doc.line(line.number - 1);
  const separator = above.text.trim() !== "" && task.to < line.to && !/[ \t]$/.test(above.text) ? " " : "";
  const removed = state.doc.sliceString(above.to, task.to);
  const joined: JoinedLine = {
    from: above.to,
    to: above.to + separator.length,
    removed,
    joinedLength: state.doc.length - removed.length + separator.length,
    originalIndent: explicitLevels(state).map((entry) => ({ ...entry })),
  };
  view.dispatch(
    ruleEdit(
      {
        changes: { from: above.to, to: task.to, insert: separator },
        selection: EditorSelection.cursor(joined.to),
        effects: [recordJoinedLine.of(joined), restoreSelectionMark.of(null)],
      },
      userEvent,
    ),
  );
  return true;
}
