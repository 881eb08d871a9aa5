// How light a colour looks and how well two colours read against each other (WCAG 2).
import { hexToChannels, srgbToLinear, type HexColor } from "./hexColor";

/** 0.299 R + 0.587 G + 0.114 B on the 8-bit channels: 0 to 255. */
export function perceivedBrightness(colour: HexColor): number {
  const [red, green, blue] = hexToChannels(colour);
  return 0.299 * red + 0.587 * green + 0.114 * blue;
}

/** The WCAG 2 relative luminance: 0 to 1. */
export function relativeLuminance(colour: HexColor): number {
  const [red, green, blue] = hexToChannels(colour);
  return 0.2126 * srgbToLinear(red) + 0.7152 * srgbToLinear(green) + 0.0722 * srgbToLinear(blue);
}

/** The WCAG 2 contrast ratio: 1 to 21. */
export function contrastRatio(first: HexColor, second: HexColor): number {
  const a = relativeLuminance(first);
  const b = relativeLuminance(second);
  return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
}

/** The contrast text needs on its backgrounds. */
const readableContrast = 4.5;

function worstContrast(colour: HexColor, backgrounds: readonly HexColor[]): number {
  return Math.min(...backgrounds.map((background) => contrastRatio(colour, background)));
}

/**
 * The colour itself when it reaches a contrast of 4.5 against every background; otherwise
 * whichever of the colour, black and white has the best worst contrast (the earlier on a tie).
 */
export function readableColor(colour: HexColor, backgrounds: readonly HexColor[]): HexColor {
  if (worstContrast(colour, backgrounds) >= readableContrast) return colour;
  let best = colour;
  let bestContrast = worstContrast(colour, backgrounds);
  for (const candidate of ["#000000", "#ffffff"]) {
    const contrast = worstContrast(candidate, backgrounds);
    if (contrast > bestContrast) {
      best = candidate;
      bestContrast = contrast;
    }
  }
  return best;
}
