// The notes folder's grant and listing asked for as the page starts, for the sidebar's first
// drawing. At start the sidebar mounts only once the update check is answered and the note is
// drawn; the grant and the listing it asked for then were answered only after that drawing, and
// the tree came some 80 ms after the note. Asked for ahead, both are in by the time it mounts.
// The listing is taken once, by the sidebar's first listing of that folder within a short
// while, and dropped by any change announced on the notes folder meanwhile.
import { onFileEvent } from "../documents/changeBus";
import type { FolderEntry } from "../documents/noteFiles";
import type { NoteFiles } from "../documents/noteFilesPort";

/** How long a listing taken ahead stays good for the sidebar's first listing. */
export const firstListingMs = 2000;

/** The notes folder's grant and listing, asked for ahead of the sidebar. */
export class FirstListing {
  /** The notes folder. */
  readonly root: string;
  private readonly granted: Promise<void>;
  private listing: Promise<FolderEntry[]> | null;
  private readonly now: () => number;
  private readonly at: number;
  private readonly stopHearing: () => void;

  /** Asks for the grant of `root`, then for its listing, at once; `now` is the clock in ms. */
  constructor(files: Pick<NoteFiles, "allowNotesFolder" | "listFolder">, root: string, now: () => number = Date.now) {
    this.root = root;
    this.now = now;
    this.granted = files.allowNotesFolder(root);
    // As with the listing below: a refused grant is heard by the sidebar that takes it.
    this.granted.catch(() => {});
    // Sent right after the grant, which the native side makes as it takes the call, before it
    // takes this one.
    const listing = files.listFolder(root);
    // A failure is heard by the listing that takes it; one never taken is not an error.
    listing.catch(() => {});
    this.listing = listing;
    this.at = now();
    this.stopHearing = onFileEvent(() => this.drop());
  }

  /** The grant asked for ahead, when it is for `root`; else null. */
  grantOf(root: string): Promise<void> | null {
    return root === this.root ? this.granted : null;
  }

  /** The listing of `root` taken ahead, when nothing changed since and it is still fresh; once. */
  take(root: string): Promise<FolderEntry[]> | null {
    if (root !== this.root || this.listing === null) return null;
    const listing = this.listing;
    const fresh = this.now() - this.at <= firstListingMs;
    this.drop();
    return fresh ? listing : null;
  }

  /** Forgets the listing. */
  drop(): void {
    this.listing = null;
    this.stopHearing();
  }
}
