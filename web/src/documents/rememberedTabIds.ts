// The document id last used for each note path, so that a note reopened soon gets its id back
// and with it the editor state (and undo history) the editor keeps per id.
import type { DocumentsRuntime } from "./editorState";
import { applyMoves, type PathMove } from "./linkRelinker";
import { isSameOrInside } from "./notePaths";

/** How many paths keep their id. */
export const rememberedTabLimit = 30;

/** The id remembered for a path. */
export function rememberedTabId(rt: DocumentsRuntime, path: string): string | undefined {
  return rt.tabIdsByPath.get(path);
}

/** Remembers `id` for `path`, forgetting other pairs with either, and the oldest beyond the limit. */
export function rememberTabId(rt: DocumentsRuntime, path: string, id: string): void {
  const map = rt.tabIdsByPath;
  for (const [entryPath, entryId] of [...map]) if (entryPath === path || entryId === id) map.delete(entryPath);
  map.set(path, id);
  for (const oldest of map.keys()) {
    if (map.size <= rememberedTabLimit) break;
    map.delete(oldest);
  }
}

/** Moves the remembered paths with the entries that moved, keeping their order. */
export function remapRememberedTabIds(rt: DocumentsRuntime, moves: readonly PathMove[]): void {
  const entries = [...rt.tabIdsByPath].map(([path, id]): [string, string] => [applyMoves(path, moves), id]);
  rt.tabIdsByPath.clear();
  for (const [path, id] of entries) rt.tabIdsByPath.set(path, id);
}

/** Forgets the paths equal to or inside a deleted entry. */
export function forgetRememberedTabIdsInside(rt: DocumentsRuntime, path: string): void {
  for (const entryPath of [...rt.tabIdsByPath.keys()]) if (isSameOrInside(entryPath, path)) rt.tabIdsByPath.delete(entryPath);
}
