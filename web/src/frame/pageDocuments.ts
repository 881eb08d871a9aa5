// The window's documents and what they reach beyond the page: inside the desktop shell the store
// gets the shell's note files and window registry, outside it the answers of a page without either.
import { createEditorStore } from "../documents/createEditorStore";
import { shellNoteFiles, type NoteFiles } from "../documents/noteFilesPort";
import { outsideShellNoteFiles, outsideShellWindows } from "../documents/outsideShell";
import { ShellWindowRegistry, type WindowRegistry } from "../documents/windowRegistry";
import { pageInShell } from "./pageShell";

/** The note files of the page. */
const pageFiles: NoteFiles = pageInShell ? shellNoteFiles() : outsideShellNoteFiles();

/** The window registry of the page. */
export const pageWindows: WindowRegistry = pageInShell ? new ShellWindowRegistry() : outsideShellWindows;

/** The window's store and the bookkeeping of its documents. */
export const pageDocuments = createEditorStore({ files: pageFiles, ownership: pageWindows });
