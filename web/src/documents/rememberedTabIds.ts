// The document id last used for each note path, so that a note reopened soon gets its id back
// and with it the editor state (and undo history) the editor keeps per id.
import { applyMoves, type PathMove } from "./linkRelinker";
import { isSameOrInside } from "./notePaths";

/** How many paths keep their id. */
const rememberedTabLimit = 30;

/** The ids remembered per note path, oldest first. */
export class RememberedTabIds {
  private readonly ids = new Map<string, string>();

  /** Every remembered pair, oldest first. */
  get byPath(): ReadonlyMap<string, string> {
    return this.ids;
  }

  /** The id remembered for a path. */
  of(path: string): string | undefined {
    return this.ids.get(path);
  }

  /** Remembers `id` for `path`, forgetting other pairs with either, and the oldest beyond the limit. */
  remember(path: string, id: string): void {
    const map = this.ids;
    for (const [entryPath, entryId] of [...map]) if (entryPath === path || entryId === id) map.delete(entryPath);
    map.set(path, id);
    for (const oldest of map.keys()) {
      if (map.size <= rememberedTabLimit) break;
      map.delete(oldest);
    }
  }

  /** Moves the remembered paths with the entries that moved, keeping their order. */
  remap(moves: readonly PathMove[]): void {
    const entries = [...this.ids].map(([path, id]): [string, string] => [applyMoves(path, moves), id]);
    this.ids.clear();
    for (const [path, id] of entries) this.ids.set(path, id);
  }

  /** Forgets the paths equal to or inside a deleted entry. */
  forgetInside(path: string): void {
    for (const entryPath of [...this.ids.keys()]) if (isSameOrInside(entryPath, path)) this.ids.delete(entryPath);
  }
}
