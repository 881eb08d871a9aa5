// What the save pipeline remembers between saves: the notes last written silently, whose
// announcement is still owed, and the documents whose save-as dialog is open.
import { isSameOrInside } from "./notePaths";

/** Note paths whose last save was silent. */
export class SilentSaves {
  private readonly paths = new Set<string>();

  /** Whether the note's last save was silent. */
  has(path: string): boolean {
    return this.paths.has(path);
  }

  /** Records how the note was just written. */
  written(path: string, announced: boolean): void {
    if (announced) this.paths.delete(path);
    else this.paths.add(path);
  }

  /** Forgets the note; true when its last save was silent, so its announcement is owed. */
  forget(path: string): boolean {
    return this.paths.delete(path);
  }

  /** Forgets a deleted entry and everything inside it. */
  forgetInside(path: string): void {
    for (const silent of [...this.paths]) if (isSameOrInside(silent, path)) this.paths.delete(silent);
  }
}

/** The documents whose save-as dialog is open: no other save of them runs meanwhile. */
export class SaveDialogs {
  private readonly open = new Set<string>();

  /** Whether the document's dialog is open. */
  has(tabId: string): boolean {
    return this.open.has(tabId);
  }

  /** Runs `ask` with the document's dialog counted as open. */
  async during<T>(tabId: string, ask: () => Promise<T>): Promise<T> {
    this.open.add(tabId);
    try {
      return await ask();
    } finally {
      this.open.delete(tabId);
    }
  }
}
