// Changes that the store makes to a note behind the editor's back (text adopted from disk, a new
// path or title, links rewritten by a move) come into the editor state without an undo step.
import { Annotation, ChangeSet, Transaction, type EditorState, type TransactionSpec } from "@codemirror/state";
import { history, isolateHistory } from "@codemirror/commands";
import { relinkContent, type PathMove } from "../../documents/linkRelinker";
import type { NoteTab } from "../../documents/noteTabs";
import { docText } from "./docText";
import { historyCompartment } from "./historyCompartment";
import { setImageNotePath } from "../links";
import { noteNameOf, setNoteName } from "./noteName";
import { normalizeIndentLevels, replaceLevels } from "../lines";
import { relinkHistory } from "./relinkHistory";

/** Marks the transactions that apply store changes; they are never written back. */
export const storeSync = Annotation.define<boolean>();

/** The one change that turns `before` into `after`: their common start and end kept. */
export function minimalReplacement(before: string, after: string): { from: number; to: number; insert: string } {
  const limit = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < limit && before.charCodeAt(prefix) === after.charCodeAt(prefix)) prefix++;
  let suffix = 0;
  while (
    suffix < limit - prefix &&
    before.charCodeAt(before.length - 1 - suffix) === after.charCodeAt(after.length - 1 - suffix)
  ) {
    suffix++;
  }
  return { from: prefix, to: before.length - suffix, insert: after.slice(prefix, after.length - suffix) };
}

const quiet = (spec: TransactionSpec): TransactionSpec => ({
  ...spec,
  annotations: [storeSync.of(true), isolateHistory.of("full"), Transaction.addToHistory.of(false)],
});

/**
 * How a state takes a store change: transactions to apply in order, or a whole new state; and
 * where an offset of the old text lands in the new one.
 */
export type StoreChange = ({ kind: "update"; specs: TransactionSpec[] } | { kind: "replace"; state: EditorState }) & {
  mapPos(offset: number): number;
};

/**
 * What the state showing `previous` must do now that the store holds `next` for the same
 * note; null when nothing applies or the state is out of step with the store.
 */
export function storeChangeFor(
  state: EditorState,
  previous: NoteTab,
  next: NoteTab,
  pendingMoves: readonly PathMove[] | undefined,
): StoreChange | null {
  if (state.doc.length !== previous.content.length || docText(state.doc) !== previous.content) return null;
  const renamed = previous.title === next.title ? [] : [setNoteName.of(noteNameOf(next))];
  // The new title alone, when nothing else of the note applies.
  const nameOnly = (): StoreChange | null =>
    renamed.length === 0 ? null : { kind: "update", specs: [quiet({ effects: renamed })], mapPos: (offset) => offset };
  if (previous.path === null || next.path === null) {
    if (previous.path === next.path) return nameOnly();
    return {
      kind: "update",
      specs: [quiet({ effects: [setImageNotePath.of(next.path), ...renamed] })],
      mapPos: (offset) => offset,
    };
  }
  if (previous.path === next.path && !pendingMoves) {
    if (previous.content === next.content || previous.dirty || next.dirty) return nameOnly();
    const change = minimalReplacement(previous.content, next.content);
    const levels = normalizeIndentLevels(next.content, next.indentLevels, next.indentModelVersion);
    const mapping = ChangeSet.of(change, previous.content.length);
    return {
      kind: "update",
      mapPos: (offset) => mapping.mapPos(offset),
      specs: [
        quiet({ changes: change, effects: [replaceLevels.of(levels), ...renamed] }),
        quiet({ effects: historyCompartment.reconfigure([]) }),
        quiet({ effects: historyCompartment.reconfigure(history()) }),
      ],
    };
  }
  const relinked = relinkContent(previous.content, previous.path, next.path, pendingMoves);
  if (relinked.content !== next.content) return nameOnly();
  const rebuilt = relinkHistory(state, previous.path, next.path, pendingMoves).update(
    quiet({ effects: [replaceLevels.of(next.indentLevels ?? []), setImageNotePath.of(next.path), ...renamed] }),
  ).state;
  return { kind: "replace", state: rebuilt, mapPos: relinked.mapPosition };
}
