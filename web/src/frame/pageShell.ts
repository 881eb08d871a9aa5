// Whether the page runs inside the desktop shell, asked once for the whole page. The frame hands
// the answer, and the ports it chooses by it, to every subsystem, so that none asks again.
import { inDesktopShell } from "../shell/desktopShell";

/** True inside the desktop shell; its internals are there before the page starts, and stay. */
export const pageInShell: boolean = inDesktopShell();
