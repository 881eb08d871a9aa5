// What the documents reach beyond the page, as it answers outside the desktop shell (in a plain
// browser): no window registry, so this window is the only one and holds every note. The frame
// hands these to the store instead of the shell's when the page runs without the shell.
import type { WindowRegistry } from "./windowRegistry";

/** The window registry of a page without the shell. */
export const outsideShellWindows: WindowRegistry = {
  claimNote: async () => "aqui",
  takeNote: async () => true,
  reportOpenPaths: async () => [],
  notesHeldElsewhere: async () => [],
  registerMainFolder: () => {},
  hasOtherWindows: async () => false,
  closeOtherWindows: async () => true,
};
