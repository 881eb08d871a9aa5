// The sidebar's life: a change of notes folder starts the tree afresh, and its removal ends a
// naming under way.
import { finishProvisionalPath } from "../documents/changeBus";
import { isFolderWindow } from "../documents/windowRegistry";
import { reloadTree } from "./folderListing";
import { setRenamingClass, type SidebarRuntime } from "./sidebarModel";
import { stopDragging } from "./treeDrag";

function endNewEntry(sb: SidebarRuntime): void {
  const naming = sb.model.getState().renaming;
  if (naming?.isNew) finishProvisionalPath(naming.path);
}

/** Shows another notes folder (or none): a new entry being named is ended and the tree is listed anew. */
export async function changeNotesFolder(sb: SidebarRuntime, root: string | null): Promise<void> {
  endNewEntry(sb);
  const generation = ++sb.generation;
  sb.model.setState({
    root,
    listings: new Map(),
    selected: null,
    renaming: null,
    error: null,
    drop: null,
    reveal: null,
    menu: null,
  });
  setRenamingClass(false);
  if (root === null) return;
  // The listing is asked for right after the grant, without waiting for its answer: the native
  // side grants the folder as it takes the call, and takes a page's calls in the order they were
  // sent. At start the page is busy drawing the note when the answer comes, and a listing asked
  // for only then drew the tree some 60 ms later.
  const granted = isFolderWindow()
    ? Promise.resolve()
    : (sb.firstListing?.grantOf(root) ?? sb.editor.files.allowNotesFolder(root));
  if (sb.generation === generation) await reloadTree(sb);
  await granted;
}

/** The sidebar is removed. */
export function closeSidebar(sb: SidebarRuntime): void {
  endNewEntry(sb);
  sb.model.setState({ renaming: null, menu: null, drop: null });
  setRenamingClass(false);
  stopDragging(sb);
  sb.alive = false;
}
