// Where the fold of a wrapped line begins: a little before the end of its first visual line, so
// that the "…" marker fits on that line, and never inside a link, an image or a drawn widget.
import { findClusterBreak } from "@codemirror/state";

/** A range of the text that a fold start must not split. */
export interface KeptRange {
  from: number;
  to: number;
}

/** How many grapheme clusters the fold starts before the end of the first visual line. */
const foldStartClusters = 3;

function skipSpaceBack(text: string, at: number): number {
  while (at > 0 && /\s/.test(text[at - 1]!)) at--;
  return at;
}

/**
 * Moves `pos` back to the start of every kept range it falls inside (its end counts as inside),
 * until none moves it.
 */
export function outOfKeptRanges(pos: number, ranges: readonly KeptRange[]): number {
  for (let moved = true; moved;) {
    moved = false;
    for (const range of ranges) {
      if (range.from < pos && pos <= range.to) {
        pos = range.from;
        moved = true;
      }
    }
  }
  return pos;
}

/**
 * The fold start of a line that starts at `lineFrom` with text `text`, whose visible text starts
 * at `textStart` and whose first visual line ends at `visualEnd`; null when the line gets none.
 */
export function foldStartBefore(
  text: string,
  lineFrom: number,
  textStart: number,
  visualEnd: number,
  ranges: readonly KeptRange[],
): number | null {
  if (visualEnd <= lineFrom || visualEnd >= lineFrom + text.length) return null;
  let at = skipSpaceBack(text, visualEnd - lineFrom);
  for (let i = 0; i < foldStartClusters && at > 0; i++) at = findClusterBreak(text, at, false);
  at = skipSpaceBack(text, at);
  let pos = lineFrom + at;
  if (pos <= textStart) return null;
  pos = outOfKeptRanges(pos, ranges);
  return pos > textStart ? pos : null;
}

/**
 * A fold start moved `clusters` grapheme clusters forward on a line that has room for them;
 * "end" when that reaches the line's end, else the new start after its checks, or null when
 * it would not move forward.
 */
export function foldStartForward(
  text: string,
  lineFrom: number,
  start: number,
  clusters: number,
  ranges: readonly KeptRange[],
): number | "end" | null {
  let at = start - lineFrom;
  for (let i = 0; i < clusters && at < text.length; i++) at = findClusterBreak(text, at, true);
  if (at >= text.length) return "end";
  at = skipSpaceBack(text, at);
  const pos = outOfKeptRanges(lineFrom + at, ranges);
  return pos > start ? pos : null;
}
