// What the update overlay uses of the page and the shell, gathered so that tests can stand in.
import { createContext } from "react";
import { isFolderWindow } from "../documents/windowRegistry";
import { checkForUpdate, downloadAndRelaunch, openInstallerPage } from "../shell/updateClient";
import { pageDocuments, pageWindows } from "./pageDocuments";
import { pageInShell } from "./pageShell";
import { createUpdateFlow, type UpdateFlow, type UpdateSteps } from "./updateFlow";

/** The page's own steps: the shell's updater, the window registry and the window's store. */
const pageUpdateSteps: UpdateSteps = {
  checkForUpdate: () => checkForUpdate({ inShell: pageInShell }),
  hasOtherWindows: () => pageWindows.hasOtherWindows(),
  closeOtherWindows: (timeoutMs) => pageWindows.closeOtherWindows(timeoutMs),
  persist: () => pageDocuments.store.getState().persist(),
  downloadAndRelaunch,
  openInstallerPage: (userAgent) => openInstallerPage(userAgent, pageInShell),
};

/** Starts the page's check for an update, in the main window; a folder window never checks. */
export function startPageUpdateCheck(): UpdateFlow | undefined {
  if (isFolderWindow()) return undefined;
  const flow = createUpdateFlow(pageUpdateSteps);
  flow.start();
  return flow;
}

/** The steps the overlay below uses; the page's own unless a test provides others. */
export const UpdateStepsContext = createContext<UpdateSteps>(pageUpdateSteps);
