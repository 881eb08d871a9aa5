// The window-wide keyboard shortcuts of an editor window (Ctrl, or Cmd, with a letter).
import type { EditorStoreApi } from "../documents/editorState";
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import { saveActiveNote } from "./frameActions";

/** What the shortcuts act on. */
interface ShortcutTargets {
  store: EditorStoreApi;
  /** The open dialog for one note file; null when dismissed. */
  pickNoteFile(): Promise<string | null>;
  /** Whether the page runs inside the desktop shell (the sidebar exists only there). */
  inShell: boolean;
}

// The store's actions report their own failures; what still rejects only goes to the console.
function run(work: Promise<unknown>): void {
  work.catch((error: unknown) => console.error(error));
}

function insideDialog(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('[role="dialog"]') !== null;
}

/** The action of a press, or null when the press is not a shortcut of the frame. */
function actionFor(event: KeyboardEvent, targets: ShortcutTargets): (() => void) | null {
  const { store } = targets;
  const state = store.getState();
  // The exact key first: a backslash is not a letter, and lower-casing must not make one.
  if (event.key === "\\") return targets.inShell ? () => state.toggleSidebar() : null;
  switch (event.key.toLowerCase()) {
    case "n":
      return () => run(state.newNote());
    case "o":
      return () =>
        run(
          targets.pickNoteFile().then((path) => {
            if (path !== null) return store.getState().openPath(path);
          }),
        );
    case "s":
      if (event.shiftKey) {
        return () => {
          if (state.activeTabId !== null) run(state.saveTabAs(state.activeTabId));
        };
      }
      return () => run(saveActiveNote(store));
    case "f":
      return () => emitPageEvent(state.tessaroOpen ? pageEvent.collectionSearch : pageEvent.findOpen);
    case "g":
      return () => emitPageEvent(state.tessaroOpen ? pageEvent.collectionSearch : pageEvent.findNext);
    default:
      return null;
  }
}

/**
 * The frame's key handler, for the page's window in the bubbling phase. It leaves alone presses
 * inside a dialog and presses without Ctrl or Cmd; Shift matters only for S, Alt not at all.
 * Every shortcut suppresses the page's own action, also when it then has nothing to act on.
 */
export function frameShortcutHandler(targets: ShortcutTargets): (event: KeyboardEvent) => void {
  return (event) => {
    if (!event.ctrlKey && !event.metaKey) return;
    if (insideDialog(event.target)) return;
    const action = actionFor(event, targets);
    if (action === null) return;
    event.preventDefault();
    action();
  };
}
