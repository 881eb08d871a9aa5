// What the application frame uses of the documents layer and the cloud, gathered so that tests
// can hand the frame a store and a cloud of their own. The page's frame uses the window's one
// store (pageDocuments.ts) and the page's cloud client.
import { createContext } from "react";
import { loadStoredSession, restoreSession, signOutAccount } from "../cloud/accountSession";
import { sendNoteToBoard } from "../cloud/boardNote";
import { readMentionRows } from "../cloud/mentionRows";
import { memorySecretStorage, setPageSecretStorage } from "../cloud/secretStorage";
import type { AccountSession, EditorStoreApi } from "../documents/editorState";
import { afterPathChosen } from "../documents/noteFiles";
import { watchNoteOwnership } from "../documents/ownershipWatch";
import { persistAndSaveAll } from "../documents/savePipeline";
import { mainWindowVaultPathOf } from "../documents/storeActions";
import type { MentionRowReader } from "../editor/completions";
import { shellSecretStorage } from "../shell/secrets";
import { isFolderWindow } from "../documents/windowRegistry";
import { FirstListing } from "../sidebar/firstListing";
import type { BoardAnswer } from "./frameActions";
import { pageDocuments, pageWindows } from "./pageDocuments";
import { pageInShell } from "./pageShell";

/** The documents and the cloud account of the frame. */
export interface FrameServices {
  /** Whether the page runs inside the desktop shell: the frame and the views it hosts take it from here. */
  inShell: boolean;
  store: EditorStoreApi;
  /** Runs a task in the store's file work queue, after every task queued before it. */
  enqueueFileWork<T>(task: () => Promise<T>): Promise<T>;
  persistAndSaveAll(): Promise<void>;
  /** Starts reporting the open notes to the window registry; answers the stop function. */
  watchNoteOwnership(): () => void;
  mainWindowVaultPath(): string | null;
  registerMainFolder(folder: string | null): void;
  pickNoteFile(): Promise<string | null>;
  afterPathChosen(path: string): Promise<void>;
  /** The account of the cloud client's current login, or null; never rejects. */
  restoreSession(): Promise<AccountSession | null>;
  /** Forgets the account on this computer; never rejects. */
  signOutAccount(): Promise<void>;
  /** Sends a note's text to the account's board; never rejects. */
  sendNoteToBoard(session: AccountSession, content: string, title?: string): Promise<BoardAnswer>;
  /** Reads the users of an institution for the editor's mentions. */
  mentionRows: MentionRowReader;
  /** The notes folder's grant and listing asked for as the page started, for the sidebar; null when none. */
  firstListing: FirstListing | null;
}

// Where the cloud client keeps its login; set before anything reaches the cloud (the frame's
// restoreSession included). In the desktop shell that is the shell's secret storage, which
// outlives the page; in a plain browser the login lasts as long as the page.
setPageSecretStorage(pageInShell ? shellSecretStorage() : memorySecretStorage());

// The window's documents start with the account kept from the last run; the frame's mount
// replaces it with the one that restoreSession finds.
pageDocuments.store.getState().setSession(loadStoredSession());

// The main window's notes folder, as its snapshot holds it, is asked for as the page starts: its
// sidebar mounts only after the update check and the note's first drawing.
const startFolder = pageInShell && !isFolderWindow() ? mainWindowVaultPathOf(pageDocuments.storage()) : null;

/** The window's own documents and the page's cloud. */
const pageFrameServices: FrameServices = {
  inShell: pageInShell,
  store: pageDocuments.store,
  enqueueFileWork: (task) => pageDocuments.queue.enqueue(task),
  persistAndSaveAll: () => persistAndSaveAll(pageDocuments),
  watchNoteOwnership: () => watchNoteOwnership(pageDocuments),
  mainWindowVaultPath: () => mainWindowVaultPathOf(pageDocuments.storage()),
  registerMainFolder: (folder) => pageWindows.registerMainFolder(folder),
  pickNoteFile: () => pageDocuments.files.pickNoteFile(),
  afterPathChosen,
  restoreSession,
  signOutAccount,
  sendNoteToBoard,
  mentionRows: readMentionRows,
  firstListing: startFolder === null ? null : new FirstListing(pageDocuments.files, startFolder),
};

/** The services the frame below uses; the page's own unless a test provides others. */
export const FrameServicesContext = createContext<FrameServices>(pageFrameServices);
