// The folders the user left open in the sidebar, kept in local storage per window: a folder
// window remembers its own, apart from the main window.
import { boundFolder } from "../documents/windowRegistry";

const baseKey = "corvela_editor_barra_abiertas";

/** How many open folders are stored; those opened later stay open for this page only. */
const storedOpenFoldersLimit = 500;

/** The storage key of this window's open folders. */
export function openFoldersKey(): string {
  const folder = boundFolder();
  return folder === null ? baseKey : `${baseKey}:${folder}`;
}

/** The stored open folders in the order they were opened; anything unreadable is an empty set. */
export function loadOpenFolders(): Set<string> {
  try {
    const value: unknown = JSON.parse(window.localStorage.getItem(openFoldersKey()) ?? "[]");
    if (!Array.isArray(value)) return new Set();
    return new Set(value.filter((item): item is string => typeof item === "string"));
  } catch {
    return new Set();
  }
}

/** Stores the first 500 open folders in the order they were opened; a failed write is ignored. */
export function storeOpenFolders(open: Iterable<string>): void {
  const paths = [...open].slice(0, storedOpenFoldersLimit);
  try {
    window.localStorage.setItem(openFoldersKey(), JSON.stringify(paths));
  } catch {
    // The folders stay open for this page; they are closed again at the next start.
  }
}
