// What the documents reach beyond the page, as it answers outside the desktop shell (in a plain
// browser): no disk and no window registry. The frame hands these to the store instead of the
// shell's when the page runs without the shell, so that no operation needs to ask.
import { shellNoteFiles, type NoteFiles } from "./noteFilesPort";
import type { WindowRegistry } from "./windowRegistry";

/**
 * The note files of a page without the shell: nothing to list, read or choose, writes that keep
 * nothing, and the attachment commands refused with the reason. What is not answered here goes to
 * the shell's file service, whose every call fails at once outside the shell, as the bridge does.
 */
export function outsideShellNoteFiles(): NoteFiles {
  return {
    ...shellNoteFiles(),
    onDisk: false,
    allowNotesFolder: async () => {},
    pickNotesFolder: async () => null,
    pickNoteFile: async () => null,
    pickSavePath: async () => null,
    listFolder: async () => [],
    listFolders: async (dirs) => dirs.map(() => []),
    listNoteTree: async () => [],
    suggestedNotesFolder: async () => null,
    moveToTrash: async () => {},
    writeBackupFile: async () => null,
    readNoteText: async () => "",
    writeNoteText: async () => {},
    attachFiles: async () => {
      throw new Error("Adjuntá archivos desde la aplicación de escritorio.");
    },
    prepareLinkTarget: async () => {
      throw new Error("Editá los archivos enlazados desde la aplicación de escritorio.");
    },
    importDroppedItems: async () => ({ copied: 0, skipped: 0, paths: [] }),
  };
}

/** The window registry of a page without the shell: this window is the only one and holds every note. */
export const outsideShellWindows: WindowRegistry = {
  claimNote: async () => "aqui",
  takeNote: async () => true,
  reportOpenPaths: async () => [],
  notesHeldElsewhere: async () => [],
  registerMainFolder: () => {},
  hasOtherWindows: async () => false,
  closeOtherWindows: async () => true,
};
