// Opening and closing folders of the tree; every change of the open set is stored.
import { loadFolderListing } from "./folderListing";
import { setOpenFolders, type SidebarRuntime } from "./sidebarModel";

/** Adds a folder to the open set without listing it. The notes folder is always open. */
export function markOpen(sb: SidebarRuntime, path: string): void {
  const { open, root } = sb.model.getState();
  if (path !== root && !open.has(path)) setOpenFolders(sb, new Set(open).add(path));
}

/** Opens a folder, listing it when it was not listed yet. */
export async function openFolder(sb: SidebarRuntime, path: string): Promise<void> {
  markOpen(sb, path);
  if (!sb.model.getState().listings.has(path)) await loadFolderListing(sb, path);
}

/** Closes a folder. */
export function closeFolder(sb: SidebarRuntime, path: string): void {
  const open = new Set(sb.model.getState().open);
  if (open.delete(path)) setOpenFolders(sb, open);
}

/** Opens a closed folder, closes an open one. */
export function toggleFolder(sb: SidebarRuntime, path: string): void {
  if (sb.model.getState().open.has(path)) closeFolder(sb, path);
  else void openFolder(sb, path);
}
