// Builds an EditorStore with its window-local bookkeeping, over the ports it is handed. The page
// has one, which the application frame builds; tests build their own.
import { createStore } from "zustand/vanilla";
import { Deletion } from "./deletion";
import { diskChanged, refreshFromDisk } from "./diskRefresh";
import type { AccountSession, DocumentsRuntime, EditorState, EditorStoreApi } from "./editorState";
import { relocateEntry } from "./entryMoves";
import { trashEntry } from "./entryTrash";
import { FileWorkQueue } from "./fileWorkQueue";
import { cancelNewEntry } from "./newEntryCancel";
import { NoteClaims } from "./noteClaims";
import type { NoteFiles } from "./noteFilesPort";
import { newNote, openPath, readNoteAhead } from "./openNotes";
import { OpenOrder } from "./openOrder";
import { outsideShellNoteFiles, outsideShellWindows } from "./outsideShell";
import { ReadAhead } from "./readAhead";
import { RememberedTabIds } from "./rememberedTabIds";
import { SaveDialogs, SilentSaves } from "./saveMarks";
import { saveAll, saveTab, saveTabAs, settle } from "./savePipeline";
import { SaveTimers } from "./saveTimers";
import { SnapshotSchedule } from "./snapshotSchedule";
import {
  editedInEditor,
  hydrate,
  leftEditor,
  persist,
  setSidebar,
  setVault,
  updateContent,
  updateIndentLevels,
} from "./storeActions";
import { TreeOrder } from "./treeOrder";
import type { NoteOwnership } from "./windowRegistry";

/** What a store is built with. */
interface EditorStoreOptions {
  /** The note files; by default none, as outside the desktop shell: nothing is read or kept on a disk. */
  files?: NoteFiles;
  /** The window registry; by default none, as outside the desktop shell: this window holds every note. */
  ownership?: NoteOwnership;
  /** Local storage; the web view's by default. */
  storage?: () => Storage | null;
  /** The signed-in account at creation (the stored one). */
  session?: AccountSession | null;
}

function pageStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}

/** A new store, empty until `hydrate`, and what its actions share. */
export function createEditorStore(options: EditorStoreOptions = {}): DocumentsRuntime {
  const files = options.files ?? outsideShellNoteFiles();
  // The actions reach the bookkeeping below; they run only after the store exists.
  const state = createStore<EditorState>()((set, get) => ({
    tabs: [],
    activeTabId: null,
    vaultPath: null,
    session: options.session ?? null,
    sidebarOpen: true,
    layoutsByPath: {},
    tessaroOpen: false,

    activeTab: () => get().tabs.find((tab) => tab.id === get().activeTabId),
    newNote: (content, title, folder) => newNote(rt, content, title, folder),
    openPath: (path) => openPath(rt, path),
    readAhead: (path) => readNoteAhead(rt, path),
    updateContent: (tabId, text) => updateContent(rt, tabId, text),
    updateIndentLevels: (tabId, levels) => updateIndentLevels(rt, tabId, levels),
    editedInEditor: (tabId, live, changed) => editedInEditor(rt, tabId, live, changed),
    leftEditor: (tabId) => leftEditor(rt, tabId),
    saveTab: (tabId, saveOptions) => saveTab(rt, tabId, saveOptions),
    saveTabAs: (tabId) => saveTabAs(rt, tabId),
    settle: () => settle(rt),
    saveAll: () => saveAll(rt),
    diskChanged: (path, text) => diskChanged(rt, path, text),
    refreshFromDisk: (tabIds) => refreshFromDisk(rt, tabIds),
    relocateEntry: (from, to, isDir) => relocateEntry(rt, from, to, isDir),
    trashEntry: (path, isDir) => trashEntry(rt, path, isDir),
    cancelNewEntry: (path, isDir, previous) => cancelNewEntry(rt, path, isDir, previous),
    setVault: (path) => setVault(rt, path),
    setSession: (session) => set({ session }),
    toggleSidebar: () => setSidebar(rt, !get().sidebarOpen),
    setSidebar: (open) => setSidebar(rt, open),
    setTessaroOpen: (open) => set({ tessaroOpen: open }),
    hydrate: () => hydrate(rt),
    persist: () => persist(rt),
  }));
  const storage = options.storage ?? pageStorage;
  const treeOrder = new TreeOrder(storage);
  const store: EditorStoreApi = Object.assign(state, { files, treeOrder });
  const ownership = options.ownership ?? outsideShellWindows;
  const rt: DocumentsRuntime = {
    store,
    queue: new FileWorkQueue(),
    files,
    treeOrder,
    ownership,
    storage,
    tabIds: new RememberedTabIds(),
    // The timers save through the pipeline itself, not through the store they belong to.
    timers: new SaveTimers((tabId, saveOptions) => saveTab(rt, tabId, saveOptions)),
    silentSaves: new SilentSaves(),
    claims: new NoteClaims(ownership),
    saveDialogs: new SaveDialogs(),
    opens: new OpenOrder(),
    snapshot: new SnapshotSchedule(() => persist(rt)),
    readAhead: new ReadAhead(),
    deletion: new Deletion(),
  };
  return rt;
}
