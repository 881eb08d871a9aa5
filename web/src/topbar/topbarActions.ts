// What the top bar's open-file button does with the store. The dialog and the store's actions
// report their own failures.
import type { EditorStoreApi } from "../documents/editorState";

/** Opens the note file the user picks; a cancelled dialog does nothing. */
export async function openFileFromTopBar(store: EditorStoreApi): Promise<void> {
  try {
    const path = await store.files.pickNoteFile();
    if (path !== null) await store.getState().openPath(path);
  } catch (error) {
    console.error(error);
  }
}
