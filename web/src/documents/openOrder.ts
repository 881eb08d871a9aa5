// Which open of a document is the latest: every new note and every opened note takes a turn, and
// one that a later turn overtook gives up.

/** The turns of a store's opens. */
export class OpenOrder {
  private turn = 0;

  /** Takes the next turn; answers whether it is still the latest. */
  next(): () => boolean {
    const mine = ++this.turn;
    return () => this.turn === mine;
  }
}
