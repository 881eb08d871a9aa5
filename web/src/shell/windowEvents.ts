// Events the native side sends to this window, and the window's own requests.
import { callCommand } from "./commands";
import { shellInternals } from "./desktopShell";

/** Sent when the window gains or loses focus. */
export const focusChangedEvent = "tessaro://focus-changed";
/** Sent when the user asks to close the window; a listener makes the page responsible for closing. */
export const closeRequestedEvent = "tessaro://close-requested";
/** Sent when the carets stopped blinking, once nothing was typed or clicked for a while. */
const caretRestedEvent = "tessaro://caret-rested";
/** Sent when note paths were queued for the window; the payload carries nothing to read. */
export const openFilesEvent = "editor-open-files";

const noop = (): void => {};

/**
 * Listens for `event` addressed to the window `label`; answers a function that stops listening.
 * A label other than this window's registers nothing at all: a stray close-requested listener
 * would otherwise keep the native side from closing the window.
 */
export function listenForWindowEvent(event: string, handler: (payload: unknown) => void, label: string): () => void {
  const internals = shellInternals();
  if (!internals || internals.metadata.currentWindow.label !== label) return noop;
  return internals.listen(event, handler);
}

function currentLabel(): string | null {
  return shellInternals()?.metadata.currentWindow.label ?? null;
}

/** Calls `handler` with the new focus state each time this window gains or loses focus. */
export function onFocusChanged(handler: (focused: boolean) => void): () => void {
  const label = currentLabel();
  if (label === null) return noop;
  return listenForWindowEvent(
    focusChangedEvent,
    (payload) => {
      const focused = (payload as { focused?: unknown } | null)?.focused;
      if (typeof focused === "boolean") handler(focused);
    },
    label,
  );
}

/** Calls `handler` each time the native side has stopped the carets' blink. */
export function onCaretRested(handler: () => void): () => void {
  const label = currentLabel();
  if (label === null) return noop;
  return listenForWindowEvent(caretRestedEvent, () => handler(), label);
}

/**
 * Calls `handler` when the user asks to close this window. While registered the window stays
 * open: the handler must end with `destroyWindow()` when the window is to go.
 */
export function onCloseRequested(handler: () => void): () => void {
  const label = currentLabel();
  if (label === null) return noop;
  return listenForWindowEvent(closeRequestedEvent, () => handler(), label);
}

/** Destroys this window without another close request. */
export function destroyWindow(): Promise<void> {
  return callCommand("plugin:window|destroy");
}

/**
 * Whether this page was loaded again because the window's web process ended, since the page
 * last asked: the shell answers true once for each such load.
 */
export function takeCrashReload(): Promise<boolean> {
  return callCommand("plugin:window|take_crash_reload").then((reloaded) => reloaded === true);
}

/** Starts moving this window with the pointer (for a custom title bar). */
export function startDragging(): Promise<void> {
  return callCommand("plugin:window|start_dragging");
}
