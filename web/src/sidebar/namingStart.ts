// Making a note or folder from the tree and starting to name it, and renaming an existing entry.
// A new entry is provisional from its creation until its naming ends.
import { finishProvisionalPath } from "../documents/changeBus";
import { displayName, type FolderEntry } from "../documents/noteFiles";
import { baseName } from "../documents/notePaths";
import { untitledTitle } from "../documents/noteTabs";
import { notify } from "../documents/pageNotices";
import type { TreeRow } from "../documents/treeOrder";
import { explainWriteError, joinSentences } from "../documents/writeErrors";
import { loadFolderListing } from "./folderListing";
import {
  revealRow,
  select,
  setRenamingClass,
  stillCurrent,
  type RenameState,
  type SidebarRuntime,
} from "./sidebarModel";
import { markOpen } from "./treeFolders";

/** Where a new entry goes: into a folder row, beside a note row, or into the notes folder. */
export function newEntryFolder(
  row: Pick<TreeRow, "path" | "parent" | "isDir"> | null | undefined,
  root: string,
): string {
  if (!row) return root;
  return row.isDir ? row.path : row.parent;
}

function startNaming(sb: SidebarRuntime, naming: RenameState): void {
  setRenamingClass(true);
  select(sb, naming.path);
  sb.model.setState({ renaming: naming });
  // The row may lie out of view, say a new note sorted far down a long folder.
  revealRow(sb, naming.path);
}

function dropRenamingClass(sb: SidebarRuntime): void {
  if (sb.model.getState().renaming === null) setRenamingClass(false);
}

/** A new note "Sin título" in the folder, opened and put up for naming. */
export async function startNewNote(sb: SidebarRuntime, folder: string): Promise<void> {
  const generation = sb.generation;
  let path: string | null = null;
  try {
    await sb.editor.getState().settle();
    const previous = sb.editor.getState().activeTab();
    path = await sb.editor.files.createNote(folder, untitledTitle, { provisional: true });
    if (!stillCurrent(sb, generation)) {
      finishProvisionalPath(path);
      return;
    }
    markOpen(sb, folder);
    await loadFolderListing(sb, folder);
    // Set before opening, so the editor does not take the focus from the name box to come.
    setRenamingClass(true);
    await sb.editor.getState().openPath(path);
    if (!stillCurrent(sb, generation)) {
      finishProvisionalPath(path);
      dropRenamingClass(sb);
      return;
    }
    startNaming(sb, { path, value: displayName({ name: baseName(path), isDir: false }), isNew: true, previous });
  } catch (error) {
    if (path !== null) finishProvisionalPath(path);
    dropRenamingClass(sb);
    notify(joinSentences("No pude crear la nota", await explainWriteError(sb.editor.files, error, folder)));
  }
}

/** A new folder "Sin título" in the folder, put up for naming. */
export async function startNewFolder(sb: SidebarRuntime, folder: string): Promise<void> {
  const generation = sb.generation;
  let path: string | null = null;
  try {
    path = await sb.editor.files.createFolder(folder, untitledTitle, { provisional: true });
    if (!stillCurrent(sb, generation)) {
      finishProvisionalPath(path);
      return;
    }
    markOpen(sb, folder);
    await loadFolderListing(sb, folder);
    if (!stillCurrent(sb, generation)) {
      finishProvisionalPath(path);
      return;
    }
    startNaming(sb, { path, value: baseName(path), isNew: true });
  } catch (error) {
    if (path !== null) finishProvisionalPath(path);
    dropRenamingClass(sb);
    notify(joinSentences("No pude crear la carpeta", await explainWriteError(sb.editor.files, error, folder)));
  }
}

/** Puts an existing entry up for renaming. */
export function startRename(sb: SidebarRuntime, entry: FolderEntry): void {
  startNaming(sb, { path: entry.path, value: displayName(entry), isNew: false });
}
