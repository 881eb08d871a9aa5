// Moves and deletes stop short of notes another window is editing: that window would go on
// writing to a file that is gone or elsewhere.
import type { DocumentsRuntime } from "./editorState";
import { isSameOrInside } from "./notePaths";
import { HeldElsewhereError } from "./noteTabs";

/** The note paths other windows hold; empty when the registry cannot say. */
export async function notesHeldByOthers(rt: DocumentsRuntime): Promise<string[]> {
  try {
    return await rt.ownership.notesHeldElsewhere();
  } catch {
    return [];
  }
}

/**
 * Refuses, with a `HeldElsewhereError` naming the note, when another window holds the entry at
 * `path` or a note inside it. It only asks: nothing has been changed when it refuses.
 */
export async function guardHeldElsewhere(rt: DocumentsRuntime, path: string, action: "move" | "trash"): Promise<void> {
  const held = (await notesHeldByOthers(rt)).find((note) => isSameOrInside(note, path));
  if (held !== undefined) throw new HeldElsewhereError(held, action === "move" ? "move" : "delete");
}
