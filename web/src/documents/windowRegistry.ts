// The page's side of the window registry: which window this is, what folder it is bound to,
// and the registry's claims, takes and reports, which the documents need before they show, write,
// move or delete a note. No operation throws: every failure of a command becomes a default that
// lets the page go on as the only window.
import type { ClaimResult } from "../shell/commandTable";
import { callCommand } from "../shell/commands";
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

export type { ClaimResult } from "../shell/commandTable";

function textsOf(answer: unknown): string[] {
  return Array.isArray(answer) ? answer.filter((item): item is string => typeof item === "string") : [];
}

// Claims a note before opening it; "aqui" on any failure.
async function claimNote(path: string): Promise<ClaimResult> {
  try {
    // Read as any JSON, as the other answers here are: a false also means another window.
    const answer: unknown = await callCommand("editor_ventana_reclamar", { ruta: path });
    if (answer === false || answer === "otra") return "otra";
    return answer === "falta" ? "falta" : "aqui";
  } catch {
    return "aqui";
  }
}

// Takes a note before writing it; false only when another window holds it.
async function takeNote(path: string): Promise<boolean> {
  try {
    return (await callCommand("editor_ventana_tomar", { ruta: path })) !== false;
  } catch {
    return true;
  }
}

// The notes other windows hold; an empty list on failure.
async function notesHeldElsewhere(): Promise<string[]> {
  try {
    return textsOf(await callCommand("editor_ventana_ajenas"));
  } catch {
    return [];
  }
}

/** The claims, takes and reports the store makes, as it is built with them. None of them fails. */
export interface NoteOwnership {
  claimNote(path: string): Promise<ClaimResult>;
  takeNote(path: string): Promise<boolean>;
  /** Sends the open paths when they changed; answers the paths this window lost. */
  reportOpenPaths(paths: readonly string[]): Promise<string[]>;
  /** The note paths other windows hold; empty outside the shell and on any failure. */
  notesHeldElsewhere(): Promise<string[]>;
}

/** The whole window registry as the page uses it: the store's part and the frame's. */
export interface WindowRegistry extends NoteOwnership {
  /** Registers the main window's notes folder when it changed; does not wait for the answer. */
  registerMainFolder(folder: string | null): void;
  /** Whether another window of the program is open; false on any failure. */
  hasOtherWindows(): Promise<boolean>;
  /**
   * Asks every other window to close (each page may keep its work first) and waits up to
   * `timeoutMs` (8 s by default) for them to go; true when no other window is left.
   */
  closeOtherWindows(timeoutMs?: number): Promise<boolean>;
}

// Whether another window of the program is open; false on failure.
async function hasOtherWindows(): Promise<boolean> {
  try {
    const count = await callCommand("editor_ventana_otras");
    return typeof count === "number" && count > 0;
  } catch {
    return false;
  }
}

const closePollMs = 200;

function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function closeOtherWindows(timeoutMs = 8000): Promise<boolean> {
  if (!(await hasOtherWindows())) return true;
  try {
    await callCommand("editor_ventana_cerrar_otras");
  } catch {
    return false;
  }
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    await wait(closePollMs);
    if (!(await hasOtherWindows())) return true;
  }
  return !(await hasOtherWindows());
}

/** The desktop shell's window registry, which remembers what this page last reported and registered. */
export class ShellWindowRegistry implements WindowRegistry {
  // The JSON text of the last list `reportOpenPaths` sent; "" when none was sent or it failed.
  private lastReportedPaths = "";
  // The last folder `registerMainFolder` sent; `undefined` (unset) differs from null, so the
  // first call sends even null.
  private lastRegisteredFolder: string | null | undefined = undefined;

  readonly claimNote = claimNote;
  readonly takeNote = takeNote;
  readonly notesHeldElsewhere = notesHeldElsewhere;
  readonly hasOtherWindows = hasOtherWindows;
  readonly closeOtherWindows = closeOtherWindows;

  /**
   * Reports every note this window has open; answers the paths another window took. The set is
   * sent sorted and without repeats, and only when it differs from the last one sent.
   */
  readonly reportOpenPaths = async (paths: readonly string[]): Promise<string[]> => {
    const list = [...new Set(paths)].sort();
    const key = JSON.stringify(list);
    if (key === this.lastReportedPaths) return [];
    // Set before sending, so the same report made while this one is under way sends nothing.
    this.lastReportedPaths = key;
    try {
      return textsOf(await callCommand("editor_ventana_abiertas", { rutas: list }));
    } catch {
      this.lastReportedPaths = "";
      return [];
    }
  };

  readonly registerMainFolder = (folder: string | null): void => {
    if (folder === this.lastRegisteredFolder) return;
    this.lastRegisteredFolder = folder;
    callCommand("editor_ventana_principal", { carpeta: folder }).catch(() => {
      this.lastRegisteredFolder = undefined;
    });
  };
}
