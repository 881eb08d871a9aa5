// The top bar's save indicator of the active document.
import type { NoteTab } from "../documents/noteTabs";

/** What the indicator shows; undefined shows nothing. */
export type SaveStatus = "failed" | "saving" | "saved" | "waiting" | undefined;

/** The save state of a document, given the notes folder. */
export function saveStatus(tab: NoteTab | undefined, vaultPath: string | null): SaveStatus {
  if (!tab) return undefined;
  if (tab.failed) return "failed";
  if (tab.path !== null) return tab.dirty ? "saving" : "saved";
  if (tab.content !== "") return tab.folder || vaultPath ? "saving" : "waiting";
  return undefined;
}
