// What the tree does after one of its entries was renamed or moved.
import { dirName, isSameOrInside } from "../documents/notePaths";
import { notify } from "../documents/pageNotices";
import { loadFolderListing, loadFolderListings } from "./folderListing";
import { relinkedSentence } from "./naming";
import { loadOpenFolders } from "./openFolders";
import { forgetListings, select, setOpenFolders, type SidebarRuntime } from "./sidebarModel";

/** Tells the user how many other notes had their links rewritten, when any had. */
export function announceRelinked(count: number): void {
  const sentence = relinkedSentence(count);
  if (sentence !== null) notify(sentence, "ok");
}

/**
 * Carries the open folders along a move, selects the entry at its new place and lists the
 * folders the move changed.
 */
export async function afterMove(sb: SidebarRuntime, from: string, to: string, isDir: boolean): Promise<void> {
  const wasOpen = sb.model.getState().open.has(from);
  if (isDir) {
    const moved = [...sb.model.getState().open].map((dir) =>
      isSameOrInside(dir, from) ? to + dir.slice(from.length) : dir,
    );
    setOpenFolders(sb, new Set(moved));
    forgetListings(sb, from);
  }
  select(sb, to);
  await loadFolderListing(sb, dirName(from));
  if (dirName(to) !== dirName(from)) await loadFolderListing(sb, dirName(to));
  if (!isDir) return;
  await loadFolderListings(
    sb,
    [...loadOpenFolders()].filter((dir) => dir !== to && isSameOrInside(dir, to)),
  );
  if (wasOpen) await loadFolderListing(sb, to);
}
