// When the controller asks its engine for a pass: every trigger restarts one short debounce, and a
// timer ticks at each interval while it is kept.

/** Quiet time after the last trigger before the pass is asked for. */
const passDebounceMs = 250;

/** What the timers call back. */
interface PassTimerCalls {
  /** A tick of the timer of the timed passes. */
  tick: () => void;
  /** The debounce ended; `timedOnly` when only ticks set it. */
  fire: (timedOnly: boolean) => void;
}

/** The debounce of the triggers and the timer of the timed passes. */
export class PassTimers {
  private debounce: ReturnType<typeof setTimeout> | undefined;
  /** Whether the pending debounce was set by ticks alone. */
  private timedOnly = false;
  private timer: ReturnType<typeof setInterval> | undefined;

  /** `interval`: milliseconds between ticks. */
  constructor(
    private readonly interval: number,
    private readonly calls: PassTimerCalls,
  ) {}

  /** A trigger (`timed` for a tick's): the pass is asked for once no other came for the debounce's time. */
  trigger(timed = false): void {
    if (this.debounce !== undefined) clearTimeout(this.debounce);
    this.timedOnly = timed && (this.debounce === undefined || this.timedOnly);
    this.debounce = setTimeout(() => {
      this.debounce = undefined;
      this.calls.fire(this.timedOnly);
    }, passDebounceMs);
  }

  /** Starts the timer when wanted and not running; stops it when running and not wanted. */
  keepTimer(wanted: boolean): void {
    if (wanted && this.timer === undefined) this.timer = setInterval(this.calls.tick, this.interval);
    else if (!wanted && this.timer !== undefined) {
      clearInterval(this.timer);
      this.timer = undefined;
    }
  }

  /** Stops the timer and drops a pending debounce. */
  stop(): void {
    this.keepTimer(false);
    if (this.debounce !== undefined) clearTimeout(this.debounce);
    this.debounce = undefined;
  }
}
