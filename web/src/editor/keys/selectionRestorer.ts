// Undoing a join or a line move puts the cursor back where the user had it. The selection is set
// after the update, in a microtask, because a view may not be dispatched to during its update.
import { EditorSelection, Transaction } from "@codemirror/state";
import { ViewPlugin, type EditorView, type ViewUpdate } from "@codemirror/view";
import { selectionToRestoreIn } from "../lines";

class SelectionRestorer {
  private alive = true;

  constructor(private readonly view: EditorView) {}

  update(update: ViewUpdate): void {
    const wanted = selectionToRestoreIn(update.transactions);
    if (!wanted) return;
    queueMicrotask(() => {
      if (!this.alive) return;
      const length = this.view.state.doc.length;
      const anchor = Math.min(Math.max(wanted.anchor, 0), length);
      const head = Math.min(Math.max(wanted.head, 0), length);
      const main = this.view.state.selection.main;
      if (main.anchor === anchor && main.head === head) return;
      this.view.dispatch({
        selection: EditorSelection.single(anchor, head),
        annotations: Transaction.addToHistory.of(false),
        scrollIntoView: true,
      });
    });
  }

  destroy(): void {
    this.alive = false;
  }
}

/** Applies `selectionToRestore` after the update that carried it. */
export const selectionRestorer = ViewPlugin.fromClass(SelectionRestorer);
