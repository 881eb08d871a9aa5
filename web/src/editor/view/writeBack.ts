// Every edit goes back to the store. Handing over the whole text on every keystroke costs as
// much as the note is long, so the store is only told that the text (or the levels) changed and
// where to read them: the document's record then reads them from this editor when someone needs
// them (the snapshot, a save, a move), once per text. Transactions that came from the store are
// not sent back.
import type { EditorState, Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import type { LiveText } from "../../documents/liveTabs";
import type { IndentLevel } from "../../documents/noteTabs";
import { docText } from "./docText";
import { explicitLevels, indentLevelsField } from "../lines";
import { storeSync } from "./storeSync";

/** What the editor writes to. */
export interface WriteBackSink {
  editedInEditor(tabId: string, live: LiveText, changed: { text: boolean; levels: boolean }): void;
}

/** The explicit levels of a state whose `from` is a line start, as the store keeps them. */
export function reportedLevels(state: EditorState): IndentLevel[] {
  const doc = state.doc;
  return explicitLevels(state)
    .filter((entry) => entry.from <= doc.length && doc.lineAt(entry.from).from === entry.from)
    .map((entry) => ({ ...entry }));
}

/** The text and levels of the latest state an editor view showed, each read once per state. */
class LatestState implements LiveText {
  private levelsOf: { state: EditorState; levels: IndentLevel[] } | null = null;

  constructor(private state: EditorState) {}

  set(state: EditorState): void {
    this.state = state;
  }

  text(): string {
    return docText(this.state.doc);
  }

  levels(): IndentLevel[] {
    if (this.levelsOf?.state !== this.state) this.levelsOf = { state: this.state, levels: reportedLevels(this.state) };
    return this.levelsOf.levels.map((entry) => ({ ...entry }));
  }
}

/** The listener that reports the edits of the note `tabId`. */
export function writeBack(tabId: string, sink: () => WriteBackSink): Extension {
  let latest: LatestState | null = null;
  return EditorView.updateListener.of((update) => {
    if (latest) latest.set(update.state);
    else latest = new LatestState(update.state);
    if (update.transactions.some((tr) => tr.annotation(storeSync))) return;
    const text = update.docChanged;
    const levels = update.startState.field(indentLevelsField, false) !== update.state.field(indentLevelsField, false);
    if (text || levels) sink().editedInEditor(tabId, latest, { text, levels });
  });
}
