// Levels and the cursor go back with undo: the history stores, beside each step that could move
// levels, the list as it was, and for the joins and line moves the selection as it was.
import { StateEffect, type Transaction } from "@codemirror/state";
import { invertedEffects } from "@codemirror/commands";
import { indentLevelsField, maxIndentLevel, replaceLevels, setLineLevel } from "./indentLevels";

/** Asks the history to remember the selection before this transaction. */
export const restoreSelectionMark = StateEffect.define<null>();

/** A selection to put back after an undo or redo; mapping lets the range grow with the text. */
const selectionToRestore = StateEffect.define<{ anchor: number; head: number }>({
  map: ({ anchor, head }, mapping) => {
    const forward = anchor <= head;
    return {
      anchor: mapping.mapPos(anchor, forward ? -1 : 1),
      head: mapping.mapPos(head, forward ? 1 : -1),
    };
  },
});

function canMoveLevels(tr: Transaction): boolean {
  const doc = tr.startState.doc;
  let moves = false;
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    if (moves) return;
    if (inserted.lines > 1 || doc.sliceString(fromA, toA).includes("\n")) moves = true;
    else if (fromA - doc.lineAt(fromA).from <= maxIndentLevel + 3) moves = true;
  });
  return moves;
}

/** The inverted effects that the undo history stores with each step. */
export const levelHistoryEffects = invertedEffects.of((tr) => {
  const inverse: StateEffect<unknown>[] = [];
  const before = tr.startState.field(indentLevelsField, false);
  if (before) {
    const setsLevels = tr.effects.some((e) => e.is(setLineLevel) || e.is(replaceLevels));
    if (setsLevels || (before.size > 0 && tr.docChanged && canMoveLevels(tr))) {
      // The field never changes a list in place, so the list itself is the copy to keep.
      inverse.push(replaceLevels.of(before));
    }
  }
  if (tr.effects.some((e) => e.is(restoreSelectionMark) || e.is(selectionToRestore))) {
    const main = tr.startState.selection.main;
    inverse.push(selectionToRestore.of({ anchor: main.anchor, head: main.head }));
  }
  return inverse;
});

/** The selection that a transaction asks to put back, if any (the last one wins). */
export function selectionToRestoreIn(transactions: readonly Transaction[]): { anchor: number; head: number } | null {
  let found: { anchor: number; head: number } | null = null;
  for (const tr of transactions) for (const e of tr.effects) if (e.is(selectionToRestore)) found = e.value;
  return found;
}
