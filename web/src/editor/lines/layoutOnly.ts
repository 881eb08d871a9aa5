// Transactions that only carry measured layout (fold starts, re-fitted folds, height estimates,
// a re-measure request) must neither become undo steps nor end the editor's short-lived editing
// memories, which are tied to what the user did last.
import { Annotation, type Transaction } from "@codemirror/state";

/**
 * Marks a transaction that only changes layout results; its dispatcher also keeps it out of the
 * undo history.
 */
export const layoutOnly = Annotation.define<boolean>();

/** Whether the transaction carries `layoutOnly`. */
export function isLayoutOnly(tr: Transaction): boolean {
  return tr.annotation(layoutOnly) === true;
}
