// The path of the note an editor state shows, which drawn images resolve their sources against.
// The host replaces it whenever the note gets a new path.
import { StateEffect, StateField, type Extension } from "@codemirror/state";

/** Replaces the note path of a state (null while the note is unsaved). */
export const setImageNotePath = StateEffect.define<string | null>();

/** The note path of a state. */
export const imageNotePathField = StateField.define<string | null>({
  create: () => null,
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setImageNotePath)) value = effect.value;
    return value;
  },
});

/** The note path field, started with `path`. */
export function imageNotePath(path: string | null): Extension {
  return imageNotePathField.init(() => path);
}
