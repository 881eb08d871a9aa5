// The editor states of notes the user has left, so that text, selection, folds, levels and undo
// history come back with the note. States of notes the store still holds are never dropped.
import type { EditorState } from "@codemirror/state";

/** How many left states the cache tries to stay within. */
const editorStateCacheSize = 30;

/** Left editor states by note id, from the least to the most recently left. */
export class EditorStateCache {
  private readonly states = new Map<string, EditorState>();

  constructor(private readonly limit = editorStateCacheSize) {}

  get(id: string): EditorState | undefined {
    return this.states.get(id);
  }

  get size(): number {
    return this.states.size;
  }

  /** The ids from the least to the most recently left. */
  ids(): string[] {
    return [...this.states.keys()];
  }

  /** Keeps a state that was changed in place, without changing its order. */
  replace(id: string, state: EditorState): void {
    if (this.states.has(id)) this.states.set(id, state);
  }

  /**
   * Stores the state of a note just left, as the most recent entry; then, while above the
   * limit, drops the oldest entries whose note is not in `liveIds`.
   */
  remember(id: string, state: EditorState, liveIds: ReadonlySet<string>): void {
    this.states.delete(id);
    this.states.set(id, state);
    if (this.states.size <= this.limit) return;
    for (const key of [...this.states.keys()]) {
      if (this.states.size <= this.limit) break;
      if (!liveIds.has(key)) this.states.delete(key);
    }
  }
}
