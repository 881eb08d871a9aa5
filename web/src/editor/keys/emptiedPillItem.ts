// Remembers the pill body line whose empty list item Enter has just cleared, so that a second
// Enter on it can end the pill.
import { StateEffect, StateField } from "@codemirror/state";

/** Records the start of the line that Enter has just emptied. */
export const markEmptiedPillItem = StateEffect.define<number>();

/** The start of that line, until the text or the selection changes. */
export const emptiedPillItemField = StateField.define<number | null>({
  create: () => null,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(markEmptiedPillItem)) return effect.value;
    return tr.docChanged || tr.selection ? null : value;
  },
});
