// The notes this window holds in the window registry: confirmed when opened or first written,
// and asked for while an open waits for its answer (such a path counts as open already).
import { isSameOrInside } from "./notePaths";
import type { ClaimResult, NoteOwnership } from "./windowRegistry";

/** This window's claims on note files. */
export class NoteClaims {
  private readonly confirmed = new Set<string>();
  private readonly asking = new Set<string>();

  constructor(private readonly registry: Pick<NoteOwnership, "claimNote" | "takeNote">) {}

  /** The note paths this window confirmed as its own. */
  get claimed(): ReadonlySet<string> {
    return this.confirmed;
  }

  /** The paths whose claim an open is waiting for. */
  get claiming(): ReadonlySet<string> {
    return this.asking;
  }

  /** Asks the registry for a note about to be opened; the path counts as claiming meanwhile. */
  async claim(path: string): Promise<ClaimResult> {
    this.asking.add(path);
    try {
      return await this.registry.claimNote(path);
    } finally {
      this.asking.delete(path);
    }
  }

  /** Whether this window may write the note: already its own, or taken from the registry now. */
  async take(path: string): Promise<boolean> {
    if (this.confirmed.has(path)) return true;
    if (!(await this.registry.takeNote(path))) return false;
    this.confirmed.add(path);
    return true;
  }

  /** Records the note as this window's. */
  confirm(path: string): void {
    this.confirmed.add(path);
  }

  /** Forgets the claim on a note. */
  release(path: string): void {
    this.confirmed.delete(path);
  }

  /** Forgets the claims on a deleted entry and on everything inside it. */
  releaseInside(path: string): void {
    for (const claimed of [...this.confirmed]) if (isSameOrInside(claimed, path)) this.confirmed.delete(claimed);
  }
}
