// When the snapshot of a store is written: at once when asked, or shortly after the last of a run
// of edits, which would otherwise each turn every open note's text into JSON.

const persistDelayMs = 400;

/** The waiting write of a store's snapshot. */
export class SnapshotSchedule {
  private timer: ReturnType<typeof setTimeout> | null = null;

  /** `write` writes the snapshot now. */
  constructor(private readonly write: () => void) {}

  /** Writes the snapshot 400 ms after the last of a run of calls. */
  soon(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = null;
      this.write();
    }, persistDelayMs);
  }

  /** Writes the snapshot now if a write is waiting: what it waits with reaches storage at once. */
  flush(): void {
    if (this.timer === null) return;
    clearTimeout(this.timer);
    this.timer = null;
    this.write();
  }
}
