// The one test for the desktop shell and the typed view of what the shell injects.

/** What the shell defines on the page's window, frozen, before any page script runs. */
export interface ShellInternals {
  readonly metadata: { readonly currentWindow: { readonly label: string } };
  /** Resolves with the command's JSON answer; rejects with a plain text. */
  invoke(cmd: string, args?: object): Promise<unknown>;
  /** Events the native side sends to this window; answers a function that stops listening. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __TESSARO_INTERNALS__?: ShellInternals;
  }
}

/**
 * True when the page runs inside the desktop shell. The shell defines its internals before the
 * page starts and never removes them, so the answer holds for the whole life of the page.
 */
export function inDesktopShell(): boolean {
  return typeof window !== "undefined" && "__TESSARO_INTERNALS__" in window;
}

/** The shell's internals, or null in a plain browser. */
export function shellInternals(): ShellInternals | null {
  return inDesktopShell() ? (window.__TESSARO_INTERNALS__ ?? null) : null;
}
