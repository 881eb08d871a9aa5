// The library counts a viewport that only moved with an edit as changed; the plugins that keep
// work across updates tell that apart from a viewport that moved on its own.
import type { ViewUpdate } from "@codemirror/view";

/** Whether the update's viewport is `old` (of the text before) moved with the edit, line for line. */
export function movedWithText(update: ViewUpdate, old: { from: number; to: number }): boolean {
  const { state, changes } = update;
  const { from, to } = update.view.viewport;
  return (
    state.doc.lineAt(changes.mapPos(old.from, -1)).from === from &&
    state.doc.lineAt(changes.mapPos(old.to, 1)).to === to
  );
}
