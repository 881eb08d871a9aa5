// What the application frame uses of the documents layer, gathered so that tests can hand the
// frame a store of their own. The page's frame uses the window's one store.
import { createContext } from "react";
import type { EditorStoreApi } from "../documents/editorState";
import { editorStore, enqueueFileWork, mainWindowVaultPath, persistAndSaveAll, watchNoteOwnership } from "../documents/editorStore";
import { afterPathChosen, pickNoteFile } from "../documents/noteFiles";
import { registerMainFolder } from "../documents/windowRegistry";

/** The documents side of the frame. */
export interface FrameServices {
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
}

/** The window's own documents. */
export const pageFrameServices: FrameServices = {
  store: editorStore,
  enqueueFileWork,
  persistAndSaveAll,
  watchNoteOwnership,
  mainWindowVaultPath,
  registerMainFolder,
  pickNoteFile,
  afterPathChosen,
};

/** The services the frame below uses; the page's own unless a test provides others. */
export const FrameServicesContext = createContext<FrameServices>(pageFrameServices);
