// Sending a note or folder to the recycle bin. The open documents inside it are saved first and
// held outside the store while the bin works (still in the snapshot, still reported as open),
// and come back exactly as they were when the bin refuses.
import { emitFileEvent } from "./changeBus";
import type { DocumentsRuntime } from "./editorState";
import { guardHeldElsewhere } from "./heldElsewhere";
import type { NoteFiles } from "./noteFilesPort";
import { attachmentsFolderOf, baseName, dirName, isSameOrInside, stripNoteExtension } from "./notePaths";
import { contentFingerprint, emptyTab, keptTabs, type IndentLayout, type NoteTab } from "./noteTabs";
import { writeWithConflictCheck } from "./savePipeline";
import { persist } from "./storeActions";

/** The refusal of a delete outside the notes folder, or of the notes folder itself. */
const outsideNotesFolderSentence = "Solo se borra lo que está en la carpeta de notas.";

/** Whether `path` lies inside the notes folder `root` and is not the folder itself. */
export function isInsideNotesFolder(path: string, root: string | null): root is string {
  return root !== null && root !== "" && path !== root && isSameOrInside(path, root);
}

/** Whether a document shows the entry at `path` or a note inside it. */
export function showsEntry(tab: NoteTab, path: string): boolean {
  return tab.path !== null && isSameOrInside(tab.path, path);
}

/** The stored layouts without those of `path` and of the notes inside it. */
export function layoutsOutside(layouts: Record<string, IndentLayout>, path: string): Record<string, IndentLayout> {
  return Object.fromEntries(Object.entries(layouts).filter(([key]) => !isSameOrInside(key, path)));
}

/** What a delete took out of the store, to put it back when the delete fails. */
interface TakenOut {
  ids: ReadonlySet<string>;
  activeBefore: string | null;
}

function takeOut(rt: DocumentsRuntime, path: string): TakenOut {
  const state = rt.store.getState();
  const tabs = state.tabs.filter((tab) => showsEntry(tab, path));
  const ids = new Set(tabs.map((tab) => tab.id));
  const activeBefore = state.activeTabId;
  rt.deletion.begin(path, tabs);
  if (tabs.length === 0) return { ids, activeBefore };
  const placeholder = activeBefore !== null && ids.has(activeBefore) ? emptyTab() : null;
  rt.store.setState((current) => {
    const rest = current.tabs.filter((tab) => !ids.has(tab.id));
    return placeholder ? { tabs: [...rest, placeholder], activeTabId: placeholder.id } : { tabs: rest };
  });
  return { ids, activeBefore };
}

// One after the other, as the save pipeline would; a file changed outside is kept as a conflict
// copy first, which the delete then leaves beside the entry. A saved copy learns the text now in
// its file, or one put back after a refusal would take its own save for an outside change; it
// stays dirty, so that it comes back as it was taken out.
async function saveTakenOut(rt: DocumentsRuntime): Promise<void> {
  const current = (id: string): NoteTab | undefined => rt.deletion.tabs.find((tab) => tab.id === id);
  for (const { id } of rt.deletion.tabs) {
    const tab = current(id);
    if (!tab || !tab.dirty || tab.path === null) continue;
    await writeWithConflictCheck(rt, tab, tab.path, tab.content, true, (disk) => {
      const copy = current(id);
      if (copy) rt.deletion.replace({ ...copy, disk });
    });
    rt.silentSaves.forget(tab.path);
    const saved = current(id);
    if (saved) rt.deletion.replace({ ...saved, disk: contentFingerprint(tab.content) });
  }
}

function putBack(rt: DocumentsRuntime, out: TakenOut): void {
  const copies = rt.deletion.end();
  if (copies.length > 0) {
    const paths = new Set(copies.map((tab) => tab.path));
    rt.store.setState((state) => {
      const tabs = [...state.tabs.filter((tab) => tab.path === null || !paths.has(tab.path)), ...copies];
      const activeTabId =
        out.activeBefore !== null && out.ids.has(out.activeBefore)
          ? out.activeBefore
          : tabs.some((tab) => tab.id === state.activeTabId)
            ? state.activeTabId
            : (tabs[0]?.id ?? null);
      // The empty placeholder is no longer active, so it goes here unless it was typed into.
      return { tabs: keptTabs(tabs, activeTabId), activeTabId };
    });
  }
  persist(rt);
}

// The attachments folder goes with its note unless another note of the folder has the same name
// apart from its extension (a.md and a.txt share a_files). Letter case counts, as it does for
// the names on this disk.
async function trashAttachments(files: NoteFiles, notePath: string, root: string): Promise<void> {
  try {
    const stem = stripNoteExtension(baseName(notePath));
    const siblings = await files.listFolder(dirName(notePath));
    if (siblings.some((entry) => !entry.isDir && entry.path !== notePath && stripNoteExtension(entry.name) === stem))
      return;
    const folder = attachmentsFolderOf(notePath);
    if (!(await files.pathExists(folder))) return;
    await files.moveToTrash(folder, root);
    emitFileEvent({ kind: "removed", path: folder, isDirectory: true });
  } catch (error) {
    console.error("No pude mandar a la Papelera los adjuntos de la nota:", error);
  }
}

async function trashQueued(rt: DocumentsRuntime, path: string, isDir: boolean): Promise<void> {
  const root = rt.store.getState().vaultPath;
  if (!isInsideNotesFolder(path, root)) throw new Error(outsideNotesFolderSentence);
  const out = takeOut(rt, path);
  try {
    await saveTakenOut(rt);
    const endTreeMove = rt.treeOrder.beginMove();
    try {
      await rt.files.moveToTrash(path, root);
      rt.treeOrder.forgetEntry(path, isDir);
    } finally {
      endTreeMove();
    }
    emitFileEvent({ kind: "removed", path, isDirectory: isDir });
  } catch (error) {
    putBack(rt, out);
    throw error;
  }
  try {
    const removed = rt.deletion.release();
    rt.tabIds.forgetInside(path);
    for (const tab of removed) {
      rt.timers.cancel(tab.id);
      if (tab.path !== null) rt.silentSaves.forget(tab.path);
    }
    if (!isDir) await trashAttachments(rt.files, path, root);
    rt.store.setState((state) => ({ layoutsByPath: layoutsOutside(state.layoutsByPath, path) }));
  } finally {
    rt.deletion.end();
    persist(rt);
  }
}

/**
 * Sends the note or folder at `path`, inside the notes folder, to the recycle bin, after saving
 * the open documents inside it. Refused with a `HeldElsewhereError` while another window holds it
 * or a note inside it; on any failure the entry and the documents stay as they were.
 */
export async function trashEntry(rt: DocumentsRuntime, path: string, isDir: boolean): Promise<void> {
  rt.readAhead.clear();
  await rt.store.getState().settle();
  await guardHeldElsewhere(rt, path, "trash");
  await rt.queue.enqueue(() => trashQueued(rt, path, isDir));
}
