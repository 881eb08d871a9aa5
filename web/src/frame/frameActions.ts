// Note actions of the frame, run on the note that is active when they run.
import type { EditorStoreApi } from "../documents/editorState";

/** Saves the active note, through the save dialog when it has nowhere to go; nothing without one. */
export async function saveActiveNote(store: EditorStoreApi): Promise<void> {
  const { activeTabId, saveTab } = store.getState();
  if (activeTabId === null) return;
  await saveTab(activeTabId, { ask: true });
}
