// The autosave and retry timers of each document. A pause in typing gives an announced save; a
// long run of typing is written silently at most every few seconds; a failed save is retried.
import type { DocumentsRuntime } from "./editorState";
import { autosaveIdleMs, autosaveMaxWaitMs, saveRetryMs } from "./noteFiles";

function stop(timers: Map<string, ReturnType<typeof setTimeout>>, tabId: string): void {
  const timer = timers.get(tabId);
  if (timer === undefined) return;
  clearTimeout(timer);
  timers.delete(tabId);
}

/** After an edit: an announced save one second after the last key, a silent one within four. */
export function scheduleAutosave(rt: DocumentsRuntime, tabId: string): void {
  const { idle, maxWait } = rt.timers;
  stop(idle, tabId);
  idle.set(
    tabId,
    setTimeout(() => {
      idle.delete(tabId);
      stop(maxWait, tabId);
      void rt.store.getState().saveTab(tabId);
    }, autosaveIdleMs),
  );
  if (!maxWait.has(tabId)) {
    maxWait.set(
      tabId,
      setTimeout(() => {
        maxWait.delete(tabId);
        void rt.store.getState().saveTab(tabId, { announce: false });
      }, autosaveMaxWaitMs),
    );
  }
}

/** Stops every save timer of a document. */
export function cancelSaveTimers(rt: DocumentsRuntime, tabId: string): void {
  stop(rt.timers.idle, tabId);
  stop(rt.timers.maxWait, tabId);
  stop(rt.timers.retry, tabId);
}

/** Stops the retry of a document, whose save is about to run anyway. */
export function cancelRetry(rt: DocumentsRuntime, tabId: string): void {
  stop(rt.timers.retry, tabId);
}

/** Tries a failed save again in five seconds, unless a retry is already waiting. */
export function scheduleRetry(rt: DocumentsRuntime, tabId: string): void {
  if (rt.timers.retry.has(tabId)) return;
  rt.timers.retry.set(
    tabId,
    setTimeout(() => {
      rt.timers.retry.delete(tabId);
      void rt.store.getState().saveTab(tabId);
    }, saveRetryMs),
  );
}
