// Finishing a naming, committed or cancelled: at most once, since the state is taken first.
import { finishProvisionalPath, removeProvisionalPath } from "../documents/changeBus";
import { baseName, dirName, isNoteFileName, joinPath } from "../documents/notePaths";
import { notify } from "../documents/pageNotices";
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import { explainWriteError, joinSentences } from "../documents/writeErrors";
import { afterMove, announceRelinked } from "./treeAfterMove";
import { loadFolderListing } from "./folderListing";
import { nameRuleSentence, typedNameOutcome } from "./naming";
import {
  forgetFolder,
  listedEntry,
  select,
  setRenamingClass,
  type RenameState,
  type SidebarRuntime,
} from "./sidebarModel";

async function cancelNew(sb: SidebarRuntime, naming: RenameState, isDir: boolean): Promise<void> {
  let removed = false;
  try {
    removed = await sb.editor.getState().cancelNewEntry(naming.path, isDir, naming.previous);
  } catch {
    removed = false;
  }
  if (!removed) {
    finishProvisionalPath(naming.path);
    return;
  }
  removeProvisionalPath(naming.path);
  select(sb, sb.editor.getState().activeTab()?.path ?? null);
  forgetFolder(sb, naming.path);
  await loadFolderListing(sb, dirName(naming.path));
}

async function commit(sb: SidebarRuntime, naming: RenameState, isDir: boolean, typed: string): Promise<void> {
  const { path, isNew } = naming;
  const folder = dirName(path);
  const outcome = typedNameOutcome(typed, baseName(path), isDir);
  if (outcome.kind === "refused") notify(nameRuleSentence);
  const to = outcome.kind === "rename" ? joinPath(folder, outcome.name) : path;
  if (to === path) {
    if (isNew) finishProvisionalPath(path);
    return;
  }
  let renamed = false;
  try {
    announceRelinked(await sb.editor.getState().relocateEntry(path, to, isDir));
    renamed = true;
  } catch (error) {
    notify(joinSentences("No pude renombrar", await explainWriteError(sb.editor.files, error, folder)));
  }
  if (renamed) await afterMove(sb, path, to, isDir);
  if (isNew) finishProvisionalPath(path, renamed ? to : path);
}

/**
 * Ends the naming under way with the typed name (`commit`) or without it. A second call for
 * the same naming, such as the box's blur right after Enter, finds nothing to finish.
 * `byKey`: Enter or Escape ended it; the box that held the focus goes away, so the tree takes
 * it back, except for a new note, whose editor takes it once the naming is done.
 */
export async function finishNaming(
  sb: SidebarRuntime,
  typed: string,
  confirmed: boolean,
  byKey = false,
): Promise<void> {
  const naming = sb.model.getState().renaming;
  if (naming === null) return;
  sb.model.setState({ renaming: null });
  setRenamingClass(false);
  const listed = listedEntry(sb, dirName(naming.path), naming.path);
  const isDir = listed ? listed.isDir : !isNoteFileName(baseName(naming.path));
  // Only now, with the naming taken: the box's blur that this focus causes finds nothing to finish.
  if (byKey && !(naming.isNew && !isDir)) sb.tree?.focus();
  try {
    if (!confirmed && naming.isNew) await cancelNew(sb, naming, isDir);
    else if (!confirmed) return;
    else await commit(sb, naming, isDir, typed);
  } finally {
    // A new note is there to be written in, whatever became of its name.
    if (naming.isNew && !isDir) emitPageEvent(pageEvent.editorFocus);
  }
}
