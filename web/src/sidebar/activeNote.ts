// Keeping the active note in the tree: a note just created or saved in a listed folder is
// listed, and in a folder window its row is selected and shown.
import { dirName, isSameOrInside } from "../documents/notePaths";
import { isFolderWindow } from "../documents/windowRegistry";
import { loadFolderListing } from "./folderListing";
import { select, type SidebarRuntime } from "./sidebarModel";

/** The active notes already handled, so that each is listed and revealed once. */
export interface ActiveNoteMemo {
  relisted: string | null;
  revealed: string | null;
}

/** Follows the active note; answers the path to scroll into view, if any. */
export function followActiveNote(sb: SidebarRuntime, active: string | null, memo: ActiveNoteMemo): string | null {
  const { root, listings } = sb.model.getState();
  if (active === null || root === null || active === root || !isSameOrInside(active, root)) return null;
  const folder = dirName(active);
  const listing = listings.get(folder);
  if (listing === undefined) return null;
  const listed = listing.some((entry) => entry.path === active);
  if (!listed) {
    if (memo.relisted !== active) {
      memo.relisted = active;
      void loadFolderListing(sb, folder);
    }
    return null;
  }
  if (!isFolderWindow() || memo.revealed === active) return null;
  memo.revealed = active;
  select(sb, active);
  return active;
}
