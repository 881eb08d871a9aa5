// Notes the native side handed to this window: it queues their paths, tells the window with
// `openFilesEvent`, and hands each path out once through "editor_opened_files".
import { currentWindowLabel } from "../documents/windowRegistry";
import { callCommand } from "../shell/commands";
import { listenForWindowEvent, openFilesEvent } from "../shell/windowEvents";

/** How a handed path is opened. */
export interface PathOpener {
  openPath(path: string): Promise<void>;
  /** Awaited after each opened path, as after a path chosen in a dialog. */
  afterPathChosen(path: string): Promise<void>;
}

async function takeQueuedPaths(): Promise<string[]> {
  try {
    const answer = await callCommand("editor_opened_files");
    return Array.isArray(answer) ? answer.filter((path): path is string => typeof path === "string") : [];
  } catch {
    return [];
  }
}

/**
 * Fetches the queued paths once and opens them in order, each open awaited before the next.
 * The native side no longer holds a path it handed out, so one failed open must not lose the
 * paths after it.
 */
async function openQueuedPaths(opener: PathOpener): Promise<void> {
  for (const path of await takeQueuedPaths()) {
    try {
      await opener.openPath(path);
      await opener.afterPathChosen(path);
    } catch (error) {
      console.error(error);
    }
  }
}

/**
 * Opens the queued paths now and again on every `openFilesEvent` addressed to this window.
 * Fetches may overlap: each opens only the paths it was handed. Answers the stop function.
 */
export function followQueuedPaths(opener: PathOpener): () => void {
  let stopListening = (): void => {};
  try {
    stopListening = listenForWindowEvent(openFilesEvent, () => void openQueuedPaths(opener), currentWindowLabel());
  } catch (error) {
    // Without the subscription only this first fetch runs.
    console.error(error);
  }
  void openQueuedPaths(opener);
  return stopListening;
}
