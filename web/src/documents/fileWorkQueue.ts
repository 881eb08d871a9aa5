// The one queue of a window's file work: note writes, moves, deletes, re-reads and the mirror's
// disk work run one at a time, each after every earlier one, whether that one failed or not.

/** A promise chain that runs tasks one at a time. */
export class FileWorkQueue {
  private tail: Promise<void> = Promise.resolve();

  /** Runs the task after every task queued before; answers the task's own promise. */
  enqueue<T>(task: () => T | Promise<T>): Promise<T> {
    const run = this.tail.then(task);
    this.tail = run.then(
      () => undefined,
      () => undefined,
    );
    return run;
  }

  /** Settles when every task queued so far has finished. */
  drained(): Promise<void> {
    return this.tail;
  }
}
