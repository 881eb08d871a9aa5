// The page's one EditorStore and the functions beside it that the application frame calls. The
// frame hands the store to every view it hosts; no view reaches for this module.
import { createEditorStore } from "./createEditorStore";
import { watchNoteOwnership as watchOwnership } from "./ownershipWatch";
import { persistAndSaveAll as persistAndSave } from "./savePipeline";
import { mainWindowVaultPathOf } from "./storeActions";

/** The store and the bookkeeping of this window's documents. */
export const documents = createEditorStore();

/** The window's EditorStore: `getState`, `setState`, `subscribe`. */
export const editorStore = documents.store;

/** Runs a task in the window's FileWorkQueue, after every task queued before it. */
export function enqueueFileWork<T>(task: () => T | Promise<T>): Promise<T> {
  return documents.queue.enqueue(task);
}

/** Starts reporting the window's open notes to the window registry; answers the stop function. */
export function watchNoteOwnership(): () => void {
  return watchOwnership(documents);
}

/** Keeps the snapshot and, inside the desktop shell, saves every document that needs it. */
export function persistAndSaveAll(): Promise<void> {
  return persistAndSave(documents);
}

/** Schedules the autosave of a document after an edit. */
export function scheduleAutosave(tabId: string): void {
  documents.timers.scheduleAutosave(tabId);
}

/** Stops every save timer of a document. */
export function cancelSaveTimers(tabId: string): void {
  documents.timers.cancel(tabId);
}

/** The main window's notes folder from its snapshot (also read from a folder window), or null. */
export function mainWindowVaultPath(): string | null {
  return mainWindowVaultPathOf(documents.storage());
}
