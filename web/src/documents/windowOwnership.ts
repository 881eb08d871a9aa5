// The page's side of the window registry: which window this is and what folder it is bound to.
import { shellInternals } from "../shell/desktopShell";

declare global {
  interface Window {
    /** Set for a window bound to one folder: `carpeta` is that folder. */
    __CORVELA_VENTANA__?: unknown;
  }
}

/** The folder this window is bound to, or null for the main window (and outside the shell). */
export function boundFolder(): string | null {
  try {
    if (typeof window === "undefined") return null;
    const folder = (window.__CORVELA_VENTANA__ as { carpeta?: unknown } | null | undefined)?.carpeta;
    return typeof folder === "string" && folder !== "" ? folder : null;
  } catch {
    return null;
  }
}

/** Whether this window is bound to one folder. */
export function isFolderWindow(): boolean {
  return boundFolder() !== null;
}

/** This window's label; "main" outside the shell or when the shell gives none. */
export function currentWindowLabel(): string {
  try {
    const label = shellInternals()?.metadata.currentWindow.label;
    return typeof label === "string" && label !== "" ? label : "main";
  } catch {
    return "main";
  }
}
