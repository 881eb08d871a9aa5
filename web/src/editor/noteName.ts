// The name of the note a state shows, which names the editor's text box for assistive
// technology (the text box would have no name otherwise). The host replaces it whenever the
// note gets a new title.
import { StateEffect, StateField, type Extension } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { showBidiControls } from "../documents/bidiControls";
import { displayTitle, type NoteTab } from "../documents/noteTabs";

/** Replaces the note name of a state. */
export const setNoteName = StateEffect.define<string>();

const noteNameField = StateField.define<string>({
  create: () => "",
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setNoteName)) value = effect.value;
    return value;
  },
  provide: (field) => EditorView.contentAttributes.from(field, (name) => ({ "aria-label": name })),
});

/** The name a note's text box goes by: its title as the top bar shows it. */
export function noteNameOf(tab: Pick<NoteTab, "title">): string {
  return showBidiControls(displayTitle(tab));
}

/** The note name field, started with `name`. */
export function noteName(name: string): Extension {
  return noteNameField.init(() => name);
}
