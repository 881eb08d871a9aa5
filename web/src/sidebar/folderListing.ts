// Listing folders into the sidebar's cache. A listing waits for renames and deletes under way
// and is taken again when the tree changed while it ran, so it never shows a half-moved folder.
import { listFolder, type FolderEntry } from "../documents/noteFiles";
import { baseName, isSameOrInside } from "../documents/notePaths";
import { sortedChildren, treeRevision, waitTreeMoves } from "../documents/treeOrder";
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

// A folder's fresh listing in the user's order (null when it could not be listed), with the
// request that took it; "stale" when a newer listing of the folder, or another notes folder,
// overtook it.
type ListingOutcome = { dir: string; request: number; entries: FolderEntry[] | null } | "stale";

function isLatest(sb: SidebarRuntime, dir: string, request: number): boolean {
  return sb.listingRequests.get(dir) === request;
}

async function takeListing(sb: SidebarRuntime, dir: string): Promise<ListingOutcome> {
  const generation = sb.generation;
  const request = (sb.listingRequests.get(dir) ?? 0) + 1;
  sb.listingRequests.set(dir, request);
  let entries: FolderEntry[] | null;
  try {
    entries = await listSettled(dir);
  } catch {
    entries = null;
  }
  if (!stillCurrent(sb, generation) || !isLatest(sb, dir, request)) return "stale";
  return { dir, request, entries: entries === null ? null : sortedChildren(dir, entries) };
}

// Puts listings into the cache in one update: every row of the tree reads the cache, so a
// thousand open folders drawn one update each would cost a thousand passes over all rows.
function storeListings(sb: SidebarRuntime, outcomes: readonly ListingOutcome[]): void {
  const { listings, root } = sb.model.getState();
  const next = new Map(listings);
  let error: string | null | undefined;
  for (const outcome of outcomes) {
    if (outcome === "stale" || !isLatest(sb, outcome.dir, outcome.request)) continue;
    if (outcome.entries === null) next.delete(outcome.dir);
    else next.set(outcome.dir, outcome.entries);
    if (outcome.dir === root) error = outcome.entries === null ? folderMissingSentence(root) : null;
  }
  sb.model.setState(error === undefined ? { listings: next } : { listings: next, error });
}

/** Lists a folder into the cache in the user's order; a failure takes it out of the cache. */
export async function loadFolderListing(sb: SidebarRuntime, dir: string): Promise<void> {
  const outcome = await takeListing(sb, dir);
  if (outcome !== "stale") storeListings(sb, [outcome]);
}

/** How many folders are listed at once. */
export const listingsAtOnce = 32;

// Lists the folders, `listingsAtOnce` at a time; stops taking new ones once another notes folder came.
async function takeListings(sb: SidebarRuntime, dirs: readonly string[]): Promise<ListingOutcome[]> {
  const generation = sb.generation;
  const outcomes: ListingOutcome[] = [];
  let next = 0;
  const lister = async (): Promise<void> => {
    while (next < dirs.length && stillCurrent(sb, generation)) {
      const at = next++;
      outcomes[at] = await takeListing(sb, dirs[at]!);
    }
  };
  await Promise.all(Array.from({ length: Math.min(listingsAtOnce, dirs.length) }, lister));
  return outcomes.filter((outcome) => outcome !== undefined);
}

/** Lists several folders at once into the cache, all in one update once the last is in. */
export async function loadFolderListings(sb: SidebarRuntime, dirs: readonly string[]): Promise<void> {
  const generation = sb.generation;
  const outcomes = await takeListings(sb, dirs);
  if (stillCurrent(sb, generation)) storeListings(sb, outcomes);
}

/**
 * Lists the notes folder and, at the same time, every stored open folder inside it; the notes
 * folder shows as soon as it is listed, the open folders all together after it.
 */
export async function reloadTree(sb: SidebarRuntime): Promise<void> {
  const root = sb.model.getState().root;
  if (root === null) return;
  const dirs = [...loadOpenFolders()].filter((dir) => dir !== root && isSameOrInside(dir, root));
  const rootListed = loadFolderListing(sb, root);
  const generation = sb.generation;
  const outcomes = await takeListings(sb, dirs);
  await rootListed;
  if (stillCurrent(sb, generation)) storeListings(sb, outcomes);
}
