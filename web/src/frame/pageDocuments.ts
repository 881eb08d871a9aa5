// The window's documents and what they reach beyond the page. Whether the page runs inside the
// desktop shell is asked here, once, for all of them: inside it the store gets the shell's window
// registry, outside it the answers of a page without one.
import { createEditorStore } from "../documents/createEditorStore";
import { outsideShellWindows } from "../documents/outsideShell";
import { ShellWindowRegistry, type WindowRegistry } from "../documents/windowRegistry";
import { inDesktopShell } from "../shell/desktopShell";

/** The window registry of the page. */
export const pageWindows: WindowRegistry = inDesktopShell() ? new ShellWindowRegistry() : outsideShellWindows;

/** The window's store and the bookkeeping of its documents. */
export const pageDocuments = createEditorStore({ ownership: pageWindows });
