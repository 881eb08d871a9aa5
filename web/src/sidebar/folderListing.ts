// Listing folders into the sidebar's cache. A listing waits for renames and deletes under way
// and is taken again when the tree changed while it ran, so it never shows a half-moved folder.
import type { FolderEntry } from "../documents/noteFiles";
import { baseName, isSameOrInside } from "../documents/notePaths";
import { loadOpenFolders } from "./openFolders";
import { stillCurrent, type SidebarRuntime } from "./sidebarModel";

/** The sentence shown when the notes folder cannot be listed. */
function folderMissingSentence(root: string): string {
  return `No encuentro la carpeta «${baseName(root) || root}». Puede que la hayan movido o borrado.`;
}

/** The entries of a folder as the disk holds them while no tree move runs. Failures are thrown. */
export async function listSettled(sb: SidebarRuntime, dir: string): Promise<FolderEntry[]> {
  const { files, treeOrder } = sb.editor;
  for (;;) {
    const revision = await treeOrder.waitMoves();
    const entries = await (sb.firstListing?.take(dir) ?? files.listFolder(dir));
    if (treeOrder.revision() === revision) return entries;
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
    entries = await listSettled(sb, dir);
  } catch {
    entries = null;
  }
  if (!stillCurrent(sb, generation) || !isLatest(sb, dir, request)) return "stale";
  return { dir, request, entries: entries === null ? null : sb.editor.treeOrder.sortedChildren(dir, entries) };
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

/** How many folders one call to the file service lists, and how many such calls run at once. */
export const foldersPerCall = 25;
export const callsAtOnce = 20;

// The folders' listings from one call to the file service, taken again when the tree changed
// meanwhile; a folder that could not be listed, or the whole call failing, gives null.
async function listAllSettled(sb: SidebarRuntime, dirs: readonly string[]): Promise<(FolderEntry[] | null)[]> {
  const { files, treeOrder } = sb.editor;
  for (;;) {
    const revision = await treeOrder.waitMoves();
    let listings: (FolderEntry[] | string)[];
    try {
      listings = await files.listFolders(dirs);
    } catch {
      listings = dirs.map(() => "");
    }
    if (treeOrder.revision() === revision)
      return listings.map((listing) => (typeof listing === "string" ? null : listing));
  }
}

// The listings of `dirs`, asked for in one call, each checked as `takeListing` checks its own.
async function takeListingsAtOnce(sb: SidebarRuntime, dirs: readonly string[]): Promise<ListingOutcome[]> {
  const generation = sb.generation;
  const requests = dirs.map((dir) => {
    const request = (sb.listingRequests.get(dir) ?? 0) + 1;
    sb.listingRequests.set(dir, request);
    return request;
  });
  const listings = await listAllSettled(sb, dirs);
  return dirs.map((dir, at) => {
    const request = requests[at]!;
    const entries = listings[at] ?? null;
    if (!stillCurrent(sb, generation) || !isLatest(sb, dir, request)) return "stale";
    return { dir, request, entries: entries === null ? null : sb.editor.treeOrder.sortedChildren(dir, entries) };
  });
}

// Lists the folders `foldersPerCall` to a call, `callsAtOnce` calls at a time; stops taking new
// ones once another notes folder came.
async function takeListings(sb: SidebarRuntime, dirs: readonly string[]): Promise<ListingOutcome[]> {
  const generation = sb.generation;
  const groups: string[][] = [];
  for (let at = 0; at < dirs.length; at += foldersPerCall) groups.push(dirs.slice(at, at + foldersPerCall));
  const outcomes: ListingOutcome[][] = [];
  let next = 0;
  const lister = async (): Promise<void> => {
    while (next < groups.length && stillCurrent(sb, generation)) {
      const at = next++;
      outcomes[at] = await takeListingsAtOnce(sb, groups[at]!);
    }
  };
  await Promise.all(Array.from({ length: Math.min(callsAtOnce, groups.length) }, lister));
  return outcomes.flatMap((group) => group ?? []);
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
