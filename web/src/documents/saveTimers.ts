// The autosave and retry timers of each document. A pause in typing gives an announced save; a
// long run of typing is written silently at most every few seconds; a failed save is retried.
import { autosaveIdleMs, autosaveMaxWaitMs, saveRetryMs } from "./noteFiles";

type Timer = ReturnType<typeof setTimeout>;

/** How a timer saves a document: announced unless `announce` is false. */
type TimedSave = (tabId: string, options?: { announce: boolean }) => unknown;

function stop(timers: Map<string, Timer>, tabId: string): void {
  const timer = timers.get(tabId);
  if (timer === undefined) return;
  clearTimeout(timer);
  timers.delete(tabId);
}

/** The running save timers of a store's documents, by document id. */
export class SaveTimers {
  private readonly idleTimers = new Map<string, Timer>();
  private readonly maxWaitTimers = new Map<string, Timer>();
  private readonly retryTimers = new Map<string, Timer>();

  /** `save` is the store's save of one document. */
  constructor(private readonly save: TimedSave) {}

  /** The announced saves waiting for a pause in typing. */
  get idle(): ReadonlyMap<string, Timer> {
    return this.idleTimers;
  }

  /** The silent saves that end a long run of typing. */
  get maxWait(): ReadonlyMap<string, Timer> {
    return this.maxWaitTimers;
  }

  /** The retries of failed saves. */
  get retry(): ReadonlyMap<string, Timer> {
    return this.retryTimers;
  }

  /** After an edit: an announced save one second after the last key, a silent one within four. */
  scheduleAutosave(tabId: string): void {
    const { idleTimers: idle, maxWaitTimers: maxWait } = this;
    stop(idle, tabId);
    idle.set(
      tabId,
      setTimeout(() => {
        idle.delete(tabId);
        stop(maxWait, tabId);
        void this.save(tabId);
      }, autosaveIdleMs),
    );
    if (!maxWait.has(tabId)) {
      maxWait.set(
        tabId,
        setTimeout(() => {
          maxWait.delete(tabId);
          void this.save(tabId, { announce: false });
        }, autosaveMaxWaitMs),
      );
    }
  }

  /** Stops every save timer of a document. */
  cancel(tabId: string): void {
    stop(this.idleTimers, tabId);
    stop(this.maxWaitTimers, tabId);
    stop(this.retryTimers, tabId);
  }

  /** Stops the retry of a document, whose save is about to run anyway. */
  cancelRetry(tabId: string): void {
    stop(this.retryTimers, tabId);
  }

  /** Tries a failed save again in five seconds, unless a retry is already waiting. */
  scheduleRetry(tabId: string): void {
    if (this.retryTimers.has(tabId)) return;
    this.retryTimers.set(
      tabId,
      setTimeout(() => {
        this.retryTimers.delete(tabId);
        void this.save(tabId);
      }, saveRetryMs),
    );
  }
}
