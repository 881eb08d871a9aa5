// A note about to be opened starts being read on the press of the click that opens it: the read
// then runs beside the rest of the click and the claim, instead of after them. The read is taken
// by the next open of that path within a short while, and only once.
import { contentFingerprint } from "./noteTabs";

/** A note's text with its fingerprint, or why it could not be read. */
type ReadOutcome = { text: string; disk: string } | { error: unknown };

/** How long a read started ahead stays good for the open that follows. */
const readAheadMs = 2000;

/**
 * The outcome of a note's read; never a rejected promise left unheard. The fingerprint is taken
 * as the text lands, which is often while the open still waits for its claim or for a save.
 */
export function readOutcome(reading: Promise<string>): Promise<ReadOutcome> {
  return reading.then(
    (text) => ({ text, disk: contentFingerprint(text) }),
    (error: unknown) => ({ error }),
  );
}

/** The one note of a store read ahead of its open, if any. */
export class ReadAhead {
  private ahead: { path: string; at: number; reading: Promise<ReadOutcome> } | null = null;

  /** Keeps the read of `path` just started, for the open that is coming. */
  start(path: string, reading: Promise<ReadOutcome>): void {
    this.ahead = { path, at: Date.now(), reading };
  }

  /** The read started ahead for `path` and still fresh, given once; else null. */
  take(path: string): Promise<ReadOutcome> | null {
    const ahead = this.ahead;
    if (ahead === null || ahead.path !== path) return null;
    this.ahead = null;
    return Date.now() - ahead.at <= readAheadMs ? ahead.reading : null;
  }

  /** Forgets a read started ahead of a file that changed since. */
  drop(path: string): void {
    if (this.ahead?.path === path) this.ahead = null;
  }

  /** Forgets any read started ahead. */
  clear(): void {
    this.ahead = null;
  }
}
