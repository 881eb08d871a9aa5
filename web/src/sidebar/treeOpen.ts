// Opening a note from the tree, then handing the focus to the editor.
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import type { SidebarRuntime } from "./sidebarModel";

/** The class of the tree's rename box. */
export const renameBoxClass = "tree-rename";

/** Opens the note; on the next turn the editor takes the focus, unless a name is being typed. */
export async function openNoteFromTree(sb: SidebarRuntime, path: string): Promise<void> {
  await sb.editor.getState().openPath(path);
  setTimeout(() => {
    if (document.activeElement?.classList.contains(renameBoxClass)) return;
    emitPageEvent(pageEvent.editorFocus);
  }, 0);
}
