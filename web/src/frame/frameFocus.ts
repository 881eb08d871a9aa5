// Whether the window is active: the root's "app-window-inactive" class, and the focus-return page
// event when the window comes back after having been inactive.
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import { callCommand } from "../shell/commands";
import { onFocusChanged } from "../shell/windowEvents";
import { inactiveClass } from "../events/rootClasses";

/**
 * Applies each new inactive value to the root. The first value never raises the event, and an
 * active value after an active one raises nothing.
 */
function focusFollower(root: HTMLElement = document.documentElement): (inactive: boolean) => void {
  let previous: boolean | null = null;
  return (inactive) => {
    root.classList.toggle(inactiveClass, inactive);
    const returned = previous === true && !inactive;
    previous = inactive;
    if (returned) emitPageEvent(pageEvent.focusReturn);
  };
}

function trackShellFocus(apply: (inactive: boolean) => void, stopped: () => boolean): () => void {
  // A focus change heard before the query answers is newer than that answer.
  let heard = false;
  const stopListening = onFocusChanged((focused) => {
    heard = true;
    apply(!focused);
  });
  const fromQuery = (focused: unknown): void => {
    if (stopped() || heard) return;
    apply(typeof focused === "boolean" ? !focused : !document.hasFocus());
  };
  callCommand("plugin:window|is_focused").then(fromQuery, () => fromQuery(undefined));
  return stopListening;
}

function trackPageFocus(apply: (inactive: boolean) => void): () => void {
  const onFocus = (): void => apply(false);
  const onBlur = (): void => apply(true);
  apply(!document.hasFocus());
  window.addEventListener("focus", onFocus);
  window.addEventListener("blur", onBlur);
  return () => {
    window.removeEventListener("focus", onFocus);
    window.removeEventListener("blur", onBlur);
  };
}

/**
 * Follows the window's focus: inside the shell (`inShell`) its focus events and one focus query,
 * in a plain browser the page's focus and blur. Answers the function that stops and removes the class.
 */
export function trackWindowFocus(inShell: boolean): () => void {
  const root = document.documentElement;
  let stopped = false;
  const apply = focusFollower(root);
  const stop = inShell ? trackShellFocus(apply, () => stopped) : trackPageFocus(apply);
  return () => {
    stopped = true;
    stop();
    root.classList.remove(inactiveClass);
  };
}
