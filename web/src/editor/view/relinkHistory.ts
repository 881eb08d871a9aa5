// When a note moves, its links are rewritten, and so is every step of its undo history: undoing
// after the move must not bring back destinations that point nowhere from the new place.
import { ChangeSet, StateEffect, Transaction, type EditorState, type StateCommand } from "@codemirror/state";
import { history, isolateHistory, redo, undo, undoDepth } from "@codemirror/commands";
import { relinkContent, type PathMove } from "../../documents/linkRelinker";
import { historyCompartment } from "./historyCompartment";

function commandTransaction(command: StateCommand, state: EditorState): Transaction | null {
  let result: Transaction | null = null;
  command({ state, dispatch: (tr) => (result = tr) });
  return result;
}

function relinking(
  doc: EditorState["doc"],
  oldPath: string,
  newPath: string,
  moves: readonly PathMove[] | undefined,
): ChangeSet {
  return ChangeSet.of(relinkContent(doc.toString(), oldPath, newPath, moves).changes, doc.length);
}

/** The state with its text and every undo and redo step relinked for the note's move. */
export function relinkHistory(
  state: EditorState,
  oldPath: string | null,
  newPath: string,
  moves?: readonly PathMove[],
): EditorState {
  if (!oldPath || (oldPath === newPath && (!moves || moves.length === 0))) return state;
  const depth = undoDepth(state);
  let oldest = state;
  for (let tr = commandTransaction(undo, oldest); tr; tr = commandTransaction(undo, oldest)) oldest = tr.state;
  const steps: Transaction[] = [];
  for (let at = oldest, tr = commandTransaction(redo, at); tr; at = tr.state, tr = commandTransaction(redo, at))
    steps.push(tr);

  let relinked = relinking(oldest.doc, oldPath, newPath, moves);
  let next = oldest.update({ effects: historyCompartment.reconfigure([]) }).state;
  next = next.update({
    changes: relinked,
    selection: oldest.selection.map(relinked),
    annotations: Transaction.addToHistory.of(false),
  }).state;
  next = next.update({
    effects: historyCompartment.reconfigure(history({ minDepth: Number.POSITIVE_INFINITY })),
  }).state;
  for (const step of steps) {
    const after = relinking(step.state.doc, oldPath, newPath, moves);
    const carried = relinked.invert(step.startState.doc).compose(step.changes).compose(after);
    next = next.update({
      changes: carried,
      selection: step.state.selection.map(after),
      effects: StateEffect.mapEffects(step.effects, after),
      annotations: isolateHistory.of("full"),
      filter: false,
    }).state;
    relinked = after;
  }
  while (undoDepth(next) > depth) {
    const tr = commandTransaction(undo, next);
    if (!tr) break;
    next = tr.state;
  }
  next = next.update({ effects: historyCompartment.reconfigure(history()) }).state;
  const final = relinking(state.doc, oldPath, newPath, moves);
  return next.update({ selection: state.selection.map(final), annotations: Transaction.addToHistory.of(false) }).state;
}
