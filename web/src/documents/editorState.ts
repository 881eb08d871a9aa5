// The shape of the EditorStore and of the owners of the window-local bookkeeping its actions share.
import type { StoreApi } from "zustand/vanilla";
import type { Deletion } from "./deletion";
import type { FileWorkQueue } from "./fileWorkQueue";
import type { LiveText } from "./liveTabs";
import type { NoteClaims } from "./noteClaims";
import type { NoteFiles } from "./noteFilesPort";
import type { IndentLayout, IndentLevel, NoteTab } from "./noteTabs";
import type { OpenOrder } from "./openOrder";
import type { ReadAhead } from "./readAhead";
import type { RememberedTabIds } from "./rememberedTabIds";
import type { SaveDialogs, SilentSaves } from "./saveMarks";
import type { SaveTimers } from "./saveTimers";
import type { SnapshotSchedule } from "./snapshotSchedule";
import type { TreeOrder } from "./treeOrder";
import type { NoteOwnership } from "./windowRegistry";

/**
 * The signed-in cloud account, as the cloud builds it from the login's profile row and the store
 * carries it. Every field is always present.
 */
export interface AccountSession {
  /** `id` of the user's rq_users row. */
  teacherId: string;
  /** `institution_id` of that row; "" when empty. */
  institutionId: string;
  /** `name` of the row's institution; "" when missing. */
  institutionName: string;
  /** `name` of the row; "" when empty. */
  name: string;
  /** `email` of the row; "" when empty. */
  email: string;
  /** `role` of the row; "operational" when empty. */
  role: string;
  /** `photo` of the row; null when empty. */
  photo: string | null;
  /**
   * The cloud login's user id (the `sub` of its tokens): which login the record belongs to. The
   * record carries no token: code that calls the cloud reads the client's current login.
   */
  authId: string;
}

/** Options of `saveTab`. */
export interface SaveTabOptions {
  /** Write with the "changed" file event (default true); false writes silently. */
  announce?: boolean;
  /** Write a new note even when its text is empty. */
  create?: boolean;
  /** Open the save dialog when the document has no place to be saved. */
  ask?: boolean;
}

/** The documents of the window and the actions on them. */
export interface EditorState {
  /** The open documents: the active one and every one with unsaved content. */
  tabs: NoteTab[];
  activeTabId: string | null;
  /** The notes folder. */
  vaultPath: string | null;
  session: AccountSession | null;
  sidebarOpen: boolean;
  /** Indent levels remembered per note file. */
  layoutsByPath: Record<string, IndentLayout>;
  /** The personal collection panel is shown. */
  tessaroOpen: boolean;

  activeTab(): NoteTab | undefined;
  newNote(content?: string, title?: string, folder?: string): Promise<string | null>;
  openPath(path: string): Promise<void>;
  /** Starts reading a note about to be opened, for the `openPath` of it that follows. */
  readAhead(path: string): void;
  updateContent(tabId: string, text: string): void;
  updateIndentLevels(tabId: string, levels: IndentLevel[]): void;
  /** An edit the editor keeps for now: the document's text and levels are read from `live` when needed. */
  editedInEditor(tabId: string, live: LiveText, changed: { text: boolean; levels: boolean }): void;
  /** The editor let go of the document: its record takes the text and levels as they are now. */
  leftEditor(tabId: string): void;
  saveTab(tabId: string, options?: SaveTabOptions): Promise<boolean>;
  saveTabAs(tabId: string): Promise<boolean>;
  settle(): Promise<void>;
  saveAll(): Promise<void>;
  diskChanged(path: string, text: string): void;
  refreshFromDisk(tabIds?: readonly string[]): Promise<void>;
  /** Moves or renames a note or folder; answers how many other notes had their links rewritten. */
  relocateEntry(from: string, to: string, isDir: boolean): Promise<number>;
  /** Sends a note or folder inside the notes folder to the recycle bin. */
  trashEntry(path: string, isDir: boolean): Promise<void>;
  /** Removes a just-created entry whose naming was cancelled, when it is still empty. */
  cancelNewEntry(path: string, isDir: boolean, previous?: NoteTab): Promise<boolean>;
  setVault(path: string | null): void;
  setSession(session: AccountSession | null): void;
  toggleSidebar(): void;
  setSidebar(open: boolean): void;
  setTessaroOpen(open: boolean): void;
  hydrate(): void;
  persist(): boolean;
}

/** The store object: `getState`, `setState` and `subscribe`, with the note files it was built over. */
export interface EditorStoreApi extends StoreApi<EditorState> {
  /** The note files the documents live in: the views read, write and list notes through them too. */
  readonly files: NoteFiles;
  /** The sidebar's order of the entries, which moves and deletes carry along. */
  readonly treeOrder: TreeOrder;
}

/** The store with the owners of the window-local bookkeeping its actions share. Memory only. */
export interface DocumentsRuntime {
  readonly store: EditorStoreApi;
  readonly queue: FileWorkQueue;
  /** The note files, as the store has them. */
  readonly files: NoteFiles;
  /** The sidebar's order, as the store has it. */
  readonly treeOrder: TreeOrder;
  readonly ownership: NoteOwnership;
  /** Local storage, or null where it cannot be reached. */
  readonly storage: () => Storage | null;
  /** The document id last used per note path. */
  readonly tabIds: RememberedTabIds;
  readonly timers: SaveTimers;
  /** Note paths whose last save was silent. */
  readonly silentSaves: SilentSaves;
  /** Note paths this window holds or is asking for. */
  readonly claims: NoteClaims;
  /** Documents whose save-as dialog is open. */
  readonly saveDialogs: SaveDialogs;
  /** The turns of `newNote` and `openPath`: the latest one wins. */
  readonly opens: OpenOrder;
  /** The waiting write of the snapshot. */
  readonly snapshot: SnapshotSchedule;
  /** The note read ahead of its open, if any. */
  readonly readAhead: ReadAhead;
  readonly deletion: Deletion;
}
