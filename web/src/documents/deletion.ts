// The delete under way in a store: its entry, and the open documents inside it, held outside
// the store (still in the snapshot, still reported as open) until the delete ends.
import { isSameOrInside } from "./notePaths";
import type { NoteTab } from "./noteTabs";

/** The store's delete in progress, if any. */
export class Deletion {
  private entry: string | null = null;
  private held: readonly NoteTab[] = [];

  /** The entry being deleted, or null. */
  get path(): string | null {
    return this.entry;
  }

  /** The documents taken out of the store for the delete. */
  get tabs(): readonly NoteTab[] {
    return this.held;
  }

  /** Whether a path is the entry being deleted or lies inside it. */
  covers(path: string): boolean {
    return this.entry !== null && isSameOrInside(path, this.entry);
  }

  /** Starts the delete of `path`, holding `tabs` until it ends. */
  begin(path: string, tabs: readonly NoteTab[] = []): void {
    this.entry = path;
    this.held = tabs;
  }

  /** Replaces the held document of the same id. */
  replace(tab: NoteTab): void {
    this.held = this.held.map((old) => (old.id === tab.id ? tab : old));
  }

  /** Lets go of the held documents, the delete going on; answers them. */
  release(): readonly NoteTab[] {
    const tabs = this.held;
    this.held = [];
    return tabs;
  }

  /** Ends the delete; answers the documents still held. */
  end(): readonly NoteTab[] {
    const tabs = this.held;
    this.entry = null;
    this.held = [];
    return tabs;
  }
}
