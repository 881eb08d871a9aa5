// What the top bar's file buttons do with the store. The dialogs and the store's actions report
// their own failures, except a refused notes folder, which the bar tells the user itself.
import type { EditorStoreApi } from "../editorState";
import { pickFolderInHome, setFolderChoice } from "../folderChoice";
import { pickNoteFile } from "../noteFiles";
import { notify } from "../pageNotices";
import { errorText } from "../writeErrors";

/** Opens the note file the user picks; a cancelled dialog does nothing. */
export async function openFileFromTopBar(store: EditorStoreApi): Promise<void> {
  try {
    const path = await pickNoteFile();
    if (path !== null) await store.getState().openPath(path);
  } catch (error) {
    console.error(error);
  }
}

/** Makes the folder the user picks the notes folder; a refusal becomes a notice, a cancelled dialog nothing. */
export async function openFolderFromTopBar(store: EditorStoreApi): Promise<void> {
  let folder: string | null;
  try {
    folder = await pickFolderInHome();
  } catch (error) {
    const text = errorText(error);
    notify(text === "" ? "No pude abrir la carpeta." : `No pude abrir la carpeta: ${text}`);
    return;
  }
  if (folder === null) return;
  const state = store.getState();
  state.setVault(folder);
  state.setSidebar(true);
  setFolderChoice("elegida");
}
