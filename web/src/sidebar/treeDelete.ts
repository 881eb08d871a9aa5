// Sending an entry of the tree to the recycle bin, after the user confirmed it.
import { confirmDelete } from "../widgets/confirmDelete";
import { displayName, type FolderEntry } from "../documents/noteFiles";
import { isInsideNotesFolder } from "../documents/entryTrash";
import { dirName } from "../documents/notePaths";
import { HeldElsewhereError } from "../documents/noteTabs";
import { notify } from "../documents/pageNotices";
import { loadFolderListing } from "./folderListing";
import { forgetFolder, select, type SidebarRuntime } from "./sidebarModel";

/** The question counts a folder's notes up to this many. */
const deleteCountLimit = 1000;

/** The sentence after a successful delete. */
function trashedSentence(name: string, isDir: boolean): string {
  return isDir ? `La carpeta «${name}» quedó en la Papelera.` : `La nota «${name}» quedó en la Papelera.`;
}

function focusTree(sb: SidebarRuntime): void {
  sb.tree?.focus();
}

/** Asks, then deletes a note or folder strictly inside the notes folder; anything else is ignored. */
export async function deleteEntry(sb: SidebarRuntime, entry: FolderEntry): Promise<void> {
  const root = sb.model.getState().root;
  if (!isInsideNotesFolder(entry.path, root)) return;
  const name = displayName(entry);
  const notes = entry.isDir ? (await sb.editor.files.listNotesFlat(entry.path, 0, deleteCountLimit)).length : 0;
  if (!(await confirmDelete({ name, isDir: entry.isDir, notes }))) {
    const focused = document.activeElement;
    if (focused === null || focused === document.body) focusTree(sb);
    return;
  }
  try {
    await sb.editor.getState().trashEntry(entry.path, entry.isDir);
  } catch (error) {
    notify(
      error instanceof HeldElsewhereError
        ? error.message
        : `No pude borrar «${name}». No se borró nada: sigue en su lugar.`,
    );
    focusTree(sb);
    return;
  }
  if (entry.isDir) forgetFolder(sb, entry.path);
  select(sb, null);
  const relisted = loadFolderListing(sb, dirName(entry.path));
  notify(trashedSentence(name, entry.isDir), "ok");
  focusTree(sb);
  await relisted;
}
