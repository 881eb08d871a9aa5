// Every edit goes back to the store: the whole text first, then the levels when they changed.
// Transactions that came from the store are not sent back.
import type { Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import type { IndentLevel } from "../documents/noteTabs";
import { indentLevelsField } from "./indentLevels";
import { storeSync } from "./storeSync";

/** What the editor writes to. */
export interface WriteBackSink {
  updateContent(tabId: string, text: string): void;
  updateIndentLevels(tabId: string, levels: IndentLevel[]): void;
}

/** The listener that reports the edits of the note `tabId`. */
export function writeBack(tabId: string, sink: () => WriteBackSink): Extension {
  return EditorView.updateListener.of((update) => {
    if (update.transactions.some((tr) => tr.annotation(storeSync))) return;
    const target = sink();
    if (update.docChanged) target.updateContent(tabId, update.state.doc.toString());
    const before = update.startState.field(indentLevelsField, false);
    const after = update.state.field(indentLevelsField, false);
    if (after && before !== after) {
      const doc = update.state.doc;
      target.updateIndentLevels(
        tabId,
        after.filter((entry) => entry.from <= doc.length && doc.lineAt(entry.from).from === entry.from).map((entry) => ({ ...entry })),
      );
    }
  });
}
