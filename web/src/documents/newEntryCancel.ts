// Taking back an entry the sidebar has just made when the user cancels its naming. It was never
// announced, so it is removed for good (not sent to the bin), without a file event and without
// touching the sidebar order, and only while it is still empty: whatever was put in it stays.
import type { DocumentsRuntime } from "./editorState";
import { isInsideNotesFolder, layoutsOutside, showsEntry } from "./entryTrash";
import type { ShellFileSystem } from "./fileSystemPort";
import { guardHeldElsewhere } from "./heldElsewhere";
import type { NoteTab } from "./noteTabs";
import { persist, tabById } from "./storeActions";

interface Removal {
  removed: boolean;
  activeRemoved: boolean;
}

const kept: Removal = { removed: false, activeRemoved: false };

async function isEmptyEntry(fs: ShellFileSystem, path: string, isDir: boolean): Promise<boolean> {
  try {
    if (isDir) return (await fs.readDir(path)).length === 0;
    return (await fs.readFile(path)).length === 0;
  } catch {
    return false;
  }
}

async function removeQueued(rt: DocumentsRuntime, path: string, isDir: boolean): Promise<Removal> {
  const written = (): boolean => rt.store.getState().tabs.some((tab) => showsEntry(tab, path) && tab.content !== "");
  if (!isInsideNotesFolder(path, rt.store.getState().vaultPath) || written()) return kept;
  if (!(await isEmptyEntry(rt.files.fileSystem, path, isDir)) || written()) return kept;

  const state = rt.store.getState();
  const removed = state.tabs.filter((tab) => showsEntry(tab, path));
  const ids = new Set(removed.map((tab) => tab.id));
  const activeBefore = state.activeTabId;
  const activeRemoved = activeBefore !== null && ids.has(activeBefore);
  rt.deletion.begin(path);
  rt.store.setState((current) => ({
    tabs: current.tabs.filter((tab) => !ids.has(tab.id)),
    ...(activeRemoved ? { activeTabId: null } : {}),
  }));
  try {
    // Never recursive: a folder that gained an entry since it was looked at is refused by the
    // disk instead of taking that entry with it.
    await rt.files.fileSystem.remove(path, { recursive: false });
  } catch {
    rt.store.setState((current) => ({
      tabs: [...current.tabs, ...removed],
      activeTabId: current.activeTabId ?? activeBefore,
    }));
    persist(rt);
    return kept;
  } finally {
    rt.deletion.end();
  }
  for (const id of ids) rt.timers.cancel(id);
  rt.claims.releaseInside(path);
  rt.silentSaves.forgetInside(path);
  rt.tabIds.forgetInside(path);
  rt.store.setState((current) => ({ layoutsByPath: layoutsOutside(current.layoutsByPath, path) }));
  persist(rt);
  return { removed: true, activeRemoved };
}

// The document that was active before the entry was made comes back; without one, a new note.
async function reactivate(rt: DocumentsRuntime, previous: NoteTab | undefined): Promise<void> {
  if (!previous) {
    await rt.store.getState().newNote();
    return;
  }
  const tab = tabById(rt, previous.id) ?? previous;
  rt.store.setState((state) => ({
    tabs: [...state.tabs.filter((other) => other.id !== tab.id), tab],
    activeTabId: tab.id,
  }));
  if (tab.path !== null) await rt.store.getState().openPath(tab.path);
  persist(rt);
}

/**
 * Removes the just-made entry at `path` whose naming was cancelled, when it is still empty and
 * nothing was typed into it; answers whether it was removed. Never fails: any obstacle answers
 * false and leaves the entry. `previous` is the document that was active before it was made.
 */
export async function cancelNewEntry(
  rt: DocumentsRuntime,
  path: string,
  isDir: boolean,
  previous?: NoteTab,
): Promise<boolean> {
  try {
    await guardHeldElsewhere(rt, path, "trash");
  } catch {
    return false;
  }
  const { removed, activeRemoved } = await rt.queue.enqueue(() => removeQueued(rt, path, isDir));
  if (removed && activeRemoved && rt.store.getState().activeTabId === null) await reactivate(rt, previous);
  return removed;
}
