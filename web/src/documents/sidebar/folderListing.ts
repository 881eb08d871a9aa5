// Listing folders into the sidebar's cache. A listing waits for renames and deletes under way
// and is taken again when the tree changed while it ran, so it never shows a half-moved folder.
import { listFolder, type FolderEntry } from "../noteFiles";
import { baseName, isSameOrInside } from "../notePaths";
import { sortedChildren, treeRevision, waitTreeMoves } from "../treeOrder";
import { loadOpenFolders } from "./openFolders";
import { stillCurrent, type SidebarRuntime } from "./sidebarModel";

/** The sentence shown when the notes folder cannot be listed. */
export function folderMissingSentence(root: string): string {
  return `No encuentro la carpeta «${baseName(root) || root}». Puede que la hayan movido o borrado.`;
}

/** The entries of a folder as the disk holds them while no tree move runs. Failures are thrown. */
export async function listSettled(dir: string): Promise<FolderEntry[]> {
  for (;;) {
    const revision = await waitTreeMoves();
    const entries = await listFolder(dir);
    if (treeRevision() === revision) return entries;
  }
}

/** Lists a folder into the cache in the user's order; a failure takes it out of the cache. */
export async function loadFolderListing(sb: SidebarRuntime, dir: string): Promise<void> {
  const generation = sb.generation;
  const request = (sb.listingRequests.get(dir) ?? 0) + 1;
  sb.listingRequests.set(dir, request);
  const latest = (): boolean => stillCurrent(sb, generation) && sb.listingRequests.get(dir) === request;
  let entries: FolderEntry[] | null = null;
  try {
    entries = await listSettled(dir);
  } catch {
    entries = null;
  }
  if (!latest()) return;
  const { listings, root } = sb.model.getState();
  const next = new Map(listings);
  if (entries === null) {
    next.delete(dir);
    sb.model.setState(dir === root ? { listings: next, error: folderMissingSentence(dir) } : { listings: next });
    return;
  }
  next.set(dir, sortedChildren(dir, entries));
  sb.model.setState(dir === root ? { listings: next, error: null } : { listings: next });
}

/** Lists the notes folder, then one after the other every stored open folder inside it. */
export async function reloadTree(sb: SidebarRuntime): Promise<void> {
  const root = sb.model.getState().root;
  if (root === null) return;
  const generation = sb.generation;
  await loadFolderListing(sb, root);
  for (const dir of loadOpenFolders()) {
    if (!stillCurrent(sb, generation)) return;
    if (dir !== root && isSameOrInside(dir, root)) await loadFolderListing(sb, dir);
  }
}
