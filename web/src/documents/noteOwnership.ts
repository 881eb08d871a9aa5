// What the documents need of the window registry: claiming a note before showing it, taking it
// before writing it, reporting which notes the window has open, and asking which notes other
// windows hold before a move or delete.
import { claimNote, notesHeldElsewhere, reportOpenPaths, takeNote } from "./windowOwnership";

/** "aqui": this window may open the note; "otra": it went to another window; "falta": not found. */
export type ClaimResult = "aqui" | "otra" | "falta";

/** The claims, takes and reports the store makes. None of them fails. */
export interface NoteOwnership {
  claimNote(path: string): Promise<ClaimResult>;
  takeNote(path: string): Promise<boolean>;
  /** Sends the open paths when they changed; answers the paths this window lost. */
  reportOpenPaths(paths: readonly string[]): Promise<string[]>;
  /** The note paths other windows hold; empty outside the shell and on any failure. */
  notesHeldElsewhere(): Promise<string[]>;
}

/** The window ownership client of this page. */
export const windowOwnershipClient: NoteOwnership = { claimNote, takeNote, reportOpenPaths, notesHeldElsewhere };
