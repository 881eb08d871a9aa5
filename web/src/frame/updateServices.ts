// What the update overlay uses of the page and the shell, gathered so that tests can stand in.
import { createContext } from "react";
import { checkForUpdate, downloadAndRelaunch, openInstallerPage } from "../shell/updateClient";
import { pageDocuments, pageWindows } from "./pageDocuments";
import { pageInShell } from "./pageShell";
import type { UpdateSteps } from "./updateFlow";

/** The page's own steps: the shell's updater, the window registry and the window's store. */
export const pageUpdateSteps: UpdateSteps = {
  checkForUpdate: () => checkForUpdate({ inShell: pageInShell }),
  hasOtherWindows: () => pageWindows.hasOtherWindows(),
  closeOtherWindows: (timeoutMs) => pageWindows.closeOtherWindows(timeoutMs),
  persist: () => pageDocuments.store.getState().persist(),
  downloadAndRelaunch,
  openInstallerPage: (userAgent) => openInstallerPage(userAgent, pageInShell),
};

/** The steps the overlay below uses; the page's own unless a test provides others. */
export const UpdateStepsContext = createContext<UpdateSteps>(pageUpdateSteps);
