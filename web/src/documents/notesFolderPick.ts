// Choosing the notes folder: from the sidebar, the first-run question and the top bar.
import type { EditorStoreApi } from "./editorState";
import { createSuggestedFolder, pickFolderInHome, setFolderChoice } from "./folderChoice";
import { notify } from "./pageNotices";
import { errorText } from "./writeErrors";

/** The suggested folder on the Desktop, or another one the user picks. */
export type FolderKind = "suggested" | "other";

/** Asks for a notes folder of the kind; null when the user cancelled. Failures are thrown. */
export function askNotesFolder(kind: FolderKind): Promise<string | null> {
  return kind === "suggested" ? createSuggestedFolder() : pickFolderInHome();
}

/** Makes the folder the notes folder, shows the sidebar and records that the question is answered. */
export function acceptNotesFolder(editor: EditorStoreApi, path: string): void {
  editor.getState().setVault(path);
  editor.getState().setSidebar(true);
  setFolderChoice("elegida");
}

/** "PREFIX: TEXT", or "PREFIX." when the error has no text. */
export function failureSentence(prefix: string, error: unknown): string {
  const text = errorText(error);
  return text === "" ? `${prefix}.` : `${prefix}: ${text}`;
}

/** Asks for and takes a notes folder; a failure becomes a toast, a cancelled dialog nothing. */
export async function chooseNotesFolder(editor: EditorStoreApi, kind: FolderKind): Promise<void> {
  try {
    const path = await askNotesFolder(kind);
    if (path !== null) acceptNotesFolder(editor, path);
  } catch (error) {
    notify(failureSentence("No pude abrir la carpeta", error));
  }
}
