// The title of a note sent to the board.
import { parsePillHeader } from "../documents/pillHeader";
import { boardLines } from "./boardDocument";

/** The longest title taken from a note's first line, in UTF-16 code units. */
const derivedTitleLength = 80;

const untitledNoteTitle = "Nota del editor";

// Cuts to `length` units without leaving half of a surrogate pair, which no JSON text may carry
// to the database.
function cut(text: string, length: number): string {
  const head = text.slice(0, length);
  return /[\uD800-\uDBFF]$/.test(head) ? head.slice(0, -1) : head;
}

/** The given title when there is one; else one taken from the note's first line that is not blank. */
export function boardNoteTitle(note: string, title?: string | null): string {
  const given = title?.trim() ?? "";
  if (given !== "") return given;
  const first = boardLines(note.trim()).find((line) => line.trim() !== "");
  if (first === undefined) return untitledNoteTitle;
  const pillTitle = parsePillHeader(first)?.title.trim() ?? "";
  if (pillTitle !== "") return pillTitle;
  const derived = cut(
    first
      .replace(/^#{1,6}\s+/, "")
      .replace(/[*_`~>#-]/g, "")
      .trim(),
    derivedTitleLength,
  );
  return derived !== "" ? derived : untitledNoteTitle;
}
