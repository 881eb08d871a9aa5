// The store's own actions: restoring and keeping the snapshot, edits from the editor, the notes
// folder and the panel flags. Saving is the save pipeline's.
import type { DocumentsRuntime } from "./editorState";
import { followingOf, liveLayout, liveTab, settledLayout, settledTab, type LiveText } from "./liveTabs";
import { indentLayoutOf, type IndentLevel, type NoteTab } from "./noteTabs";
import { restoreSnapshot, snapshotText, tabsStorageKey, vaultPathOfSnapshot, mainTabsStorageKey } from "./tabsSnapshot";
import { boundFolder, isFolderWindow } from "./windowRegistry";

/** The document with this id, or undefined. */
export function tabById(rt: DocumentsRuntime, tabId: string): NoteTab | undefined {
  return rt.store.getState().tabs.find((tab) => tab.id === tabId);
}

/** Replaces the document of the same id, when it is still in the store. */
export function replaceTab(rt: DocumentsRuntime, tab: NoteTab): void {
  rt.store.setState((state) => ({ tabs: state.tabs.map((old) => (old.id === tab.id ? tab : old)) }));
}

/** Restores this window's snapshot; never fails. */
export function hydrate(rt: DocumentsRuntime): void {
  let text: string | null = null;
  try {
    text = rt.storage()?.getItem(tabsStorageKey(boundFolder())) ?? null;
  } catch {
    text = null;
  }
  rt.store.setState(restoreSnapshot(text, boundFolder()));
}

/** Writes the snapshot now; false when the storage refuses it. */
export function persist(rt: DocumentsRuntime): boolean {
  try {
    const storage = rt.storage();
    if (!storage) return false;
    storage.setItem(tabsStorageKey(boundFolder()), snapshotText(rt.store.getState(), rt.deletion.tabs));
    return true;
  } catch {
    return false;
  }
}

/** The editor's whole text of a document after an edit. */
export function updateContent(rt: DocumentsRuntime, tabId: string, text: string): void {
  const tab = tabById(rt, tabId);
  if (!tab) return;
  rt.store.setState((state) => {
    const updated: NoteTab = { ...tab, content: text, dirty: text !== tab.content ? true : tab.dirty };
    const layoutsByPath =
      tab.path === null
        ? state.layoutsByPath
        : { ...state.layoutsByPath, [tab.path]: indentLayoutOf(tab, text, tab.indentLevels ?? []) };
    return { tabs: state.tabs.map((old) => (old.id === tabId ? updated : old)), layoutsByPath };
  });
  rt.snapshot.soon();
  rt.timers.scheduleAutosave(tabId);
}

/** The editor's indent levels of a document; they are not part of the file, so it stays clean. */
export function updateIndentLevels(rt: DocumentsRuntime, tabId: string, levels: IndentLevel[]): void {
  const tab = tabById(rt, tabId);
  if (!tab) return;
  rt.store.setState((state) => {
    const updated: NoteTab = { ...tab, indentLevels: levels, indentModelVersion: 3 };
    const layoutsByPath =
      tab.path === null
        ? state.layoutsByPath
        : { ...state.layoutsByPath, [tab.path]: indentLayoutOf(updated, tab.content, levels) };
    return { tabs: state.tabs.map((old) => (old.id === tabId ? updated : old)), layoutsByPath };
  });
  rt.snapshot.soon();
}

/**
 * An edit that the editor keeps to itself for now: from here on the document's record reads its
 * text (and levels) from `live`. The document becomes dirty when its text changed, and the
 * snapshot and the autosave are scheduled as `updateContent` and `updateIndentLevels` do.
 */
export function editedInEditor(
  rt: DocumentsRuntime,
  tabId: string,
  live: LiveText,
  changed: { text: boolean; levels: boolean },
): void {
  const tab = tabById(rt, tabId);
  if (!tab) return;
  const follow = followingOf(tab);
  const options = {
    text: changed.text || (follow?.live === live && follow.text),
    levels: changed.levels || (follow?.live === live && follow.levels),
    dirty: tab.dirty || changed.text,
  };
  const same =
    follow?.live === live &&
    follow.text === options.text &&
    follow.levels === options.levels &&
    tab.dirty === options.dirty;
  if (!same) {
    const updated = liveTab(tab, live, options);
    rt.store.setState((state) => ({
      tabs: state.tabs.map((old) => (old.id === tabId ? updated : old)),
      layoutsByPath:
        tab.path === null ? state.layoutsByPath : { ...state.layoutsByPath, [tab.path]: liveLayout(updated) },
    }));
  }
  rt.snapshot.soon();
  if (changed.text) rt.timers.scheduleAutosave(tabId);
}

/** The editor let go of a document: a record that read from it takes its text as it is now. */
export function leftEditor(rt: DocumentsRuntime, tabId: string): void {
  const tab = tabById(rt, tabId);
  if (!tab || !followingOf(tab)) return;
  const settled = settledTab(tab);
  rt.store.setState((state) => {
    const layout = tab.path === null ? undefined : state.layoutsByPath[tab.path];
    return {
      tabs: state.tabs.map((old) => (old.id === tabId ? settled : old)),
      layoutsByPath:
        layout === undefined || tab.path === null
          ? state.layoutsByPath
          : { ...state.layoutsByPath, [tab.path]: settledLayout(layout) },
    };
  });
}

/** Chooses the notes folder (not in a folder window) and writes what was waiting for one. */
export function setVault(rt: DocumentsRuntime, path: string | null): void {
  if (isFolderWindow()) return;
  rt.store.setState({ vaultPath: path });
  persist(rt);
  if (path) void rt.store.getState().saveAll();
}

/** Shows or hides the sidebar; hiding it hides the collection panel too. */
export function setSidebar(rt: DocumentsRuntime, open: boolean): void {
  rt.store.setState((state) => ({ sidebarOpen: open, tessaroOpen: open ? state.tessaroOpen : false }));
  persist(rt);
}

/** The main window's notes folder as its snapshot holds it, or null. */
export function mainWindowVaultPathOf(storage: Storage | null): string | null {
  try {
    return vaultPathOfSnapshot(storage?.getItem(mainTabsStorageKey) ?? null);
  } catch {
    return null;
  }
}
