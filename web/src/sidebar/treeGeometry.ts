// The measures of the tree's lines, which the model places itself: the tree draws only the lines
// in view, so the places of the others (for scrolling, drops and the scroll height) cannot be
// measured.

/** The height of a row, in CSS pixels. */
export const rowHeight = 26;
/** The height of a "Vacía" line. */
export const emptyLineHeight = 24;
/** How far beyond the visible part, above and below, lines are drawn. */
export const drawMargin = 312;

/**
 * The scroll offset that shows the box from `top` to `bottom` in a view `height` high, scrolled
 * to `scrollTop`: unchanged when it is wholly in view, otherwise the nearest edge.
 */
export function scrollToShow(top: number, bottom: number, scrollTop: number, height: number): number {
  if (top < scrollTop) return top;
  if (bottom > scrollTop + height) return Math.min(top, bottom - height);
  return scrollTop;
}
