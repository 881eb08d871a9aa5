// The moves the store is applying to a document's links right now. It is filled just before and
// emptied just after the one store update that relinks open documents, so the editor's store
// listener, which runs inside that update, can tell a relink from an edit made elsewhere.
import type { PathMove } from "./linkRelinker";

// Process-wide: it holds moves only within one synchronous store update, and the page runs one at a time.
const pending = new Map<string, readonly PathMove[]>();

/** Records the moves being applied to the document `tabId`. */
export function setPendingMoves(tabId: string, moves: readonly PathMove[]): void {
  pending.set(tabId, moves);
}

/** The moves being applied to the document `tabId`, or undefined outside such an update. */
export function pendingMovesOf(tabId: string): readonly PathMove[] | undefined {
  return pending.get(tabId);
}

/** Forgets the moves of the document `tabId`. */
export function clearPendingMoves(tabId: string): void {
  pending.delete(tabId);
}
