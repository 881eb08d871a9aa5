// Where a wrapped line would start its fold: measured by the wrap-fold plugin and kept in the
// state, so that a state cached for a note that is not shown keeps it too.
import { StateEffect, StateField, Transaction, type EditorState, type Line } from "@codemirror/state";
import { foldEffect, foldedRanges, unfoldEffect } from "@codemirror/language";
import type { EditorView, ViewUpdate } from "@codemirror/view";

/** Replaces the whole map of fold starts. */
export const setFoldStarts = StateEffect.define<ReadonlyMap<number, number>>();

const empty: ReadonlyMap<number, number> = new Map();

/**
 * Map from a line's start to the position inside that line where a fold of it would begin.
 * A line that a change touched loses its start, except after the user's own edits in the editor
 * view: the wrap-fold plugin there measures the touched lines again anyway, and keeping the start
 * till then spares a second transaction on every key typed into a wrapped line.
 */
export const foldStarts = StateField.define<ReadonlyMap<number, number>>({
  create: () => empty,
  update(value, tr) {
    let next = value;
    if (tr.docChanged && value.size > 0) {
      const touched: [number, number][] = [];
      tr.changes.iterChangedRanges((fromA, toA) => touched.push([fromA, toA]));
      const keepTouched = tr.annotation(Transaction.userEvent) !== undefined;
      const mapped = new Map<number, number>();
      for (const [lineStart, start] of value) {
        const line = tr.startState.doc.lineAt(lineStart);
        const from = tr.changes.mapPos(lineStart);
        const to = tr.changes.mapPos(start);
        if (touched.some(([changeFrom, changeTo]) => changeFrom <= line.to && changeTo >= line.from)) {
          const now = tr.state.doc.lineAt(from);
          if (!keepTouched || now.from !== from || to <= from || to >= now.to) continue;
        }
        mapped.set(from, to);
      }
      next = mapped;
    }
    for (const effect of tr.effects) if (effect.is(setFoldStarts)) next = effect.value;
    return next;
  },
});

/** Whether the fold starts were replaced in this update. */
export function foldStartsChanged(update: ViewUpdate): boolean {
  return update.startState.field(foldStarts, false) !== update.state.field(foldStarts, false);
}

function foldStartingInside(state: EditorState, line: Line): { from: number; to: number } | null {
  let found: { from: number; to: number } | null = null;
  foldedRanges(state).between(line.from, line.to, (from, to) => {
    if (from > line.from && from < line.to) {
      found = { from, to };
      return false;
    }
    return undefined;
  });
  return found;
}

/**
 * Unfolds a fold that starts strictly inside the line, else folds the line from its fold start
 * to its end; false when neither applies.
 */
export function toggleWrapFold(view: EditorView, line: Line): boolean {
  const folded = foldStartingInside(view.state, line);
  if (folded) {
    view.dispatch({ effects: unfoldEffect.of(folded) });
    return true;
  }
  const start = view.state.field(foldStarts, false)?.get(line.from);
  if (start === undefined || start <= line.from || start >= line.to) return false;
  view.dispatch({ effects: foldEffect.of({ from: start, to: line.to }) });
  return true;
}
