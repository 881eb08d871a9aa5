// What the update overlay uses of the page and the shell, gathered so that tests can stand in.
import { createContext } from "react";
import { editorStore } from "../documents/editorStore";
import { closeOtherWindows, hasOtherWindows } from "../documents/windowRegistry";
import { checkForUpdate, downloadAndRelaunch, openInstallerPage } from "../shell/updateClient";
import type { UpdateSteps } from "./updateFlow";

/** The page's own steps: the shell's updater, the window registry and the window's store. */
export const pageUpdateSteps: UpdateSteps = {
  checkForUpdate: () => checkForUpdate(),
  hasOtherWindows,
  closeOtherWindows,
  persist: () => editorStore.getState().persist(),
  downloadAndRelaunch,
  openInstallerPage,
};

/** The steps the overlay below uses; the page's own unless a test provides others. */
export const UpdateStepsContext = createContext<UpdateSteps>(pageUpdateSteps);
