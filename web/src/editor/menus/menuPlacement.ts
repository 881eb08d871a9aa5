// Where the editor's pop-up menus stand: pure geometry from the pointer and the window's size.

/** The radial menu's square side, its centre and radii, in pixels. */
export const radialSize = 280;
export const radialCentre = 140;
const radialOuterRadius = 130;
const radialInnerRadius = 52;
export const radialLabelRadius = 91;
export const radialDiscRadius = radialInnerRadius - 6;
/** Degrees left free between two sectors. */
const radialGap = 3;
/** The least distance of the radial menu from the window's edges. */
const radialMargin = 8;

/**
 * The quick menu's limits: half the width kept clear sideways, and the room kept above and
 * below the anchor.
 */
const quickHalfWidth = 260;
const quickTopLimit = 76;
const quickBottomLimit = 128;
/** The entrance delay between two item buttons, in ms. */
export const quickStagger = 14;
const quickHelpHalfWidth = 145;
const quickHelpRoom = 80;
/** The tooltip's distance from what it points at, and the rows' reach from the anchor. */
const helpGap = 8;
const rowReach = 68;

// A value kept between two limits; the middle of them when they cross.
function within(value: number, low: number, high: number): number {
  if (low > high) return (low + high) / 2;
  return Math.min(high, Math.max(low, value));
}

/** The radial menu's top left corner for a pointer at (x, y) in a window of the given size. */
export function radialMenuPosition(x: number, y: number, width: number, height: number): { left: number; top: number } {
  const side = radialSize + radialMargin;
  return {
    left: Math.max(radialMargin, Math.min(x - radialCentre, width - side)),
    top: Math.max(radialMargin, Math.min(y - radialCentre, height - side)),
  };
}

/** One sector of the radial menu, in degrees clockwise from the top. */
export interface RadialSector {
  start: number;
  end: number;
  middle: number;
}

/** The sectors of `count` items, the first starting at the top. */
export function radialSectors(count: number): RadialSector[] {
  const span = 360 / count;
  return Array.from({ length: count }, (_, i) => {
    const start = i * span + radialGap / 2;
    const end = (i + 1) * span - radialGap / 2;
    return { start, end, middle: (start + end) / 2 };
  });
}

/** The point at radius `radius` and angle `angle` (degrees, 0 at the top, clockwise). */
export function radialPoint(radius: number, angle: number): { x: number; y: number } {
  const radians = ((angle - 90) * Math.PI) / 180;
  return { x: radialCentre + radius * Math.cos(radians), y: radialCentre + radius * Math.sin(radians) };
}

const round = (value: number) => Math.round(value * 1000) / 1000;

/** The annular path of a sector: the outer arc clockwise, the inner one back. */
export function radialSectorPath({ start, end }: RadialSector): string {
  const large = end - start > 180 ? 1 : 0;
  const a = radialPoint(radialOuterRadius, start);
  const b = radialPoint(radialOuterRadius, end);
  const c = radialPoint(radialInnerRadius, end);
  const d = radialPoint(radialInnerRadius, start);
  return [
    `M ${round(a.x)} ${round(a.y)}`,
    `A ${radialOuterRadius} ${radialOuterRadius} 0 ${large} 1 ${round(b.x)} ${round(b.y)}`,
    `L ${round(c.x)} ${round(c.y)}`,
    `A ${radialInnerRadius} ${radialInnerRadius} 0 ${large} 0 ${round(d.x)} ${round(d.y)}`,
    "Z",
  ].join(" ");
}

/** The quick menu's anchor and the sideways shift of its rows for a pointer at (x, y). */
export function quickMenuPlacement(
  x: number,
  y: number,
  width: number,
  height: number,
): { left: number; top: number; shift: number } {
  return {
    left: x,
    top: within(y, quickTopLimit, height - quickBottomLimit),
    shift: within(x, quickHalfWidth, width - quickHalfWidth) - x,
  };
}

/**
 * Where an item's help stands: its horizontal centre, and `y`, the help's bottom edge when it
 * stands above, else its top edge.
 */
export interface HelpPosition {
  left: number;
  y: number;
  above: boolean;
}

/**
 * The help of an item of the top or bottom row, from the item's box, the anchor's top and the
 * window's size.
 */
export function quickHelpPosition(
  item: { left: number; width: number; top: number; bottom: number },
  row: "top" | "bottom",
  anchorTop: number,
  width: number,
  height: number,
): HelpPosition {
  const half = Math.min(quickHelpHalfWidth, (width - 16) / 2);
  const left = within(item.left + item.width / 2, half + helpGap, width - half - helpGap);
  if (row === "top") {
    return item.top >= quickHelpRoom
      ? { left, y: item.top - helpGap, above: true }
      : { left, y: anchorTop + rowReach + helpGap, above: false };
  }
  return height - item.bottom < quickHelpRoom
    ? { left, y: anchorTop - rowReach - helpGap, above: true }
    : { left, y: item.bottom + helpGap, above: false };
}
