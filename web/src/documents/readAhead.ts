// A note about to be opened starts being read on the press of the click that opens it: the read
// then runs beside the rest of the click and the claim, instead of after them. The read is taken
// by the next open of that path within a short while, and only once.
import type { DocumentsRuntime } from "./editorState";
import { contentFingerprint } from "./noteTabs";
import { readNoteText } from "./noteText";

/** A note's text with its fingerprint, or why it could not be read. */
export type ReadOutcome = { text: string; disk: string } | { error: unknown };

/** How long a read started ahead stays good for the open that follows. */
export const readAheadMs = 2000;

/**
 * Reads a note; never a rejected promise left unheard. The fingerprint is taken as the text
 * lands, which is often while the open still waits for its claim or for a save.
 */
export function readOutcome(path: string): Promise<ReadOutcome> {
  return readNoteText(path).then(
    (text) => ({ text, disk: contentFingerprint(text) }),
    (error: unknown) => ({ error }),
  );
}

/** Starts reading a note not open yet, for the open that is coming. */
export function readAhead(rt: DocumentsRuntime, path: string): void {
  if (rt.store.getState().tabs.some((tab) => tab.path === path)) return;
  rt.readAhead = { path, at: Date.now(), reading: readOutcome(path) };
}

/** The read started ahead for `path` and still fresh, given once; else null. */
export function takeReadAhead(rt: DocumentsRuntime, path: string): Promise<ReadOutcome> | null {
  const ahead = rt.readAhead;
  if (ahead === null || ahead.path !== path) return null;
  rt.readAhead = null;
  return Date.now() - ahead.at <= readAheadMs ? ahead.reading : null;
}

/** Forgets a read started ahead of a file that changed since. */
export function dropReadAhead(rt: DocumentsRuntime, path: string): void {
  if (rt.readAhead?.path === path) rt.readAhead = null;
}
