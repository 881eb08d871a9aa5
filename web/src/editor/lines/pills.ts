// Pills: collapsible, checkable blocks whose header line is ":::pill [ ] title" and whose body
// lines start with the header's indent and two blanks. Everything here is derived from the text.
import { StateField, type EditorState } from "@codemirror/state";
import { foldedRanges } from "@codemirror/language";
import { noteLinesOf, type PillBlock } from "./noteLines";
import { taskAt } from "./listItems";

export type { PillBlock } from "./noteLines";

/** The pills of a state's text, in text order. */
export function scanPills(state: EditorState): PillBlock[] {
  return noteLinesOf(state.doc).pills;
}

/** The pills of the current text, recomputed on every text change. */
export const pillField = StateField.define<readonly PillBlock[]>({
  create: (state) => scanPills(state),
  update: (value, tr) => (tr.docChanged ? scanPills(tr.state) : value),
});

/** The pill whose header or body holds the line with this number, or null. */
export function pillAt(state: EditorState, lineNumber: number): PillBlock | null {
  const lines = noteLinesOf(state.doc);
  const index = lineNumber >= 1 && lineNumber < lines.pillOfLine.length ? lines.pillOfLine[lineNumber]! : -1;
  return index < 0 ? null : lines.pills[index]!;
}

/** The end offset of a pill's last line. */
export function pillEnd(state: EditorState, pill: PillBlock): number {
  return state.doc.line(pill.lastLine).to;
}

/** Whether the fold state holds exactly the pill's body; a pill without body is never collapsed. */
export function isPillCollapsed(state: EditorState, pill: PillBlock): boolean {
  if (pill.lastLine === pill.headerLine) return false;
  const end = pillEnd(state, pill);
  let collapsed = false;
  foldedRanges(state).between(pill.headerTo, pill.headerTo, (from, to) => {
    if (from === pill.headerTo && to === end) {
      collapsed = true;
      return false;
    }
    return undefined;
  });
  return collapsed;
}

/** Counts shown for a collapsed pill. */
export interface PillStats {
  lines: number;
  emptyChecks: number;
  filledChecks: number;
}

/** The number of body lines and of unchecked and checked task lines among them. */
export function pillStats(state: EditorState, pill: PillBlock): PillStats {
  const stats: PillStats = { lines: pill.lastLine - pill.headerLine, emptyChecks: 0, filledChecks: 0 };
  for (let n = pill.headerLine + 1; n <= pill.lastLine; n++) {
    const task = taskAt(state, state.doc.line(n));
    if (task) {
      if (task.checked) stats.filledChecks++;
      else stats.emptyChecks++;
    }
  }
  return stats;
}
