// Time limits of the files client's operations. A request that hangs (no answer, a body that
// stops coming) would hold the whole mirror behind it, so each operation runs on a signal of its
// own that aborts once the service has shown no progress for a while: an answer, a page of rows
// or a chunk of a download each start the wait again, and a request that sends a file may take
// as long as its size needs at a slow connection's pace.
import { CorvelaFilesError } from "./corvelaFilesError";

/** The settings of the time limits. */
export interface TimeLimitSettings {
  /** How long the service may show no progress, in milliseconds. */
  idleMs: number;
  /** The slowest sending pace allowed for, in bytes a second. */
  slowestBytesPerSecond: number;
}

/** 30 s without progress; a file sent at 16 kB a second at least (50 MiB in under an hour). */
export const defaultTimeLimits: TimeLimitSettings = { idleMs: 30_000, slowestBytesPerSecond: 16_384 };

interface Limit {
  controller: AbortController;
  timer: ReturnType<typeof setTimeout> | undefined;
}

/** The time limits of one client: a limited signal per operation under way. */
export class TimeLimits {
  private readonly limits = new WeakMap<AbortSignal, Limit>();

  constructor(private readonly settings: TimeLimitSettings = defaultTimeLimits) {}

  /**
   * Runs an operation on a signal that aborts with the caller's, or with a "timeout" failure once
   * the service shows no progress for too long.
   */
  async run<T>(caller: AbortSignal, operation: (signal: AbortSignal) => Promise<T>): Promise<T> {
    const controller = new AbortController();
    const limit: Limit = { controller, timer: undefined };
    const follow = () => controller.abort(caller.reason);
    if (caller.aborted) follow();
    else caller.addEventListener("abort", follow, { once: true });
    this.limits.set(controller.signal, limit);
    this.wait(limit, this.settings.idleMs);
    try {
      return await operation(controller.signal);
    } finally {
      if (limit.timer !== undefined) clearTimeout(limit.timer);
      caller.removeEventListener("abort", follow);
    }
  }

  /** The service showed progress on an operation's signal: its wait starts again. */
  progress(signal: AbortSignal): void {
    const limit = this.limits.get(signal);
    if (limit && !limit.controller.signal.aborted) this.wait(limit, this.settings.idleMs);
  }

  /** A request of the operation is about to send this many bytes: it may take as long as they need. */
  sending(signal: AbortSignal, bytes: number): void {
    const limit = this.limits.get(signal);
    if (limit && !limit.controller.signal.aborted)
      this.wait(limit, this.settings.idleMs + (bytes / this.settings.slowestBytesPerSecond) * 1000);
  }

  private wait(limit: Limit, ms: number): void {
    if (limit.timer !== undefined) clearTimeout(limit.timer);
    limit.timer = setTimeout(() => limit.controller.abort(new CorvelaFilesError("timeout")), ms);
  }
}

/** A promise that also ends when the signal aborts, with its reason (for calls that take no signal). */
export function untilAborted<T>(promise: Promise<T>, signal: AbortSignal): Promise<T> {
  if (signal.aborted) return Promise.reject(signal.reason);
  return new Promise<T>((resolve, reject) => {
    const stop = () => reject(signal.reason);
    signal.addEventListener("abort", stop, { once: true });
    promise.then(resolve, reject).finally(() => signal.removeEventListener("abort", stop));
  });
}
