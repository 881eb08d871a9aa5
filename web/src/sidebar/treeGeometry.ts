// Where the tree's lines are, from the model alone: the tree draws only the lines in view, so
// the places of the others (for scrolling, drops and the scroll height) cannot be measured.

/** The height of a row, in CSS pixels. */
export const rowHeight = 26;
/** The height of a "Vacía" line. */
export const emptyLineHeight = 24;
/** How far beyond the visible part, above and below, lines are drawn. */
export const drawMargin = 312;

/**
 * The line at height `y` from the top of the lines, with `tops` as `visibleRows` gives them (one
 * top per line, then the total height): -1 above the first line, the number of lines below the last.
 */
export function lineAt(tops: readonly number[], y: number): number {
  const count = tops.length - 1;
  if (y < 0) return -1;
  if (y >= tops[count]!) return count;
  // The last line whose top is at or above y.
  let low = 0;
  let high = count - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (tops[middle]! <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** The lines that reach into the heights from `from` to `to`: the first one and the one after the last. */
export function linesBetween(tops: readonly number[], from: number, to: number): { first: number; end: number } {
  const count = tops.length - 1;
  if (count <= 0 || to <= from) return { first: 0, end: 0 };
  const first = Math.max(0, lineAt(tops, from));
  const last = lineAt(tops, Math.max(0, to - 0.5));
  return { first: Math.min(first, count), end: Math.min(count, Math.max(first, last + 1)) };
}

/**
 * The scroll offset that shows the box from `top` to `bottom` in a view `height` high, scrolled
 * to `scrollTop`: unchanged when it is wholly in view, otherwise the nearest edge.
 */
export function scrollToShow(top: number, bottom: number, scrollTop: number, height: number): number {
  if (top < scrollTop) return top;
  if (bottom > scrollTop + height) return Math.min(top, bottom - height);
  return scrollTop;
}
