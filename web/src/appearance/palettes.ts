// The built-in palettes and the rules that complete or repair a palette: the open note's colour,
// the gray backgrounds and the reading of stored colours.
import { colorKeys, darkColumn, lightColumn, type Palette } from "./colorKeys";
import { perceivedBrightness } from "./colorMeasures";
import { normaliseHex, type HexColor } from "./hexColor";
import { mixOklab } from "./oklab";

/**
 * The open note's row colour: a light tint of the accent on a light background, on a dark one
 * the accent half-way into the background, lifted a little towards white.
 */
export function openNoteColor(backgroundSecondary: HexColor, accent: HexColor): HexColor {
  const brightness = perceivedBrightness(backgroundSecondary);
  if (brightness > 145) return mixOklab("#ffffff", accent, brightness > 239 ? 0.16 : 0.08);
  return mixOklab(mixOklab(backgroundSecondary, accent, 0.53), "#ffffff", 0.12);
}

function withOpenNote(colours: Omit<Palette, "openNote">): Palette {
  return { ...colours, openNote: openNoteColor(colours.backgroundSecondary, colours.accent) };
}

/** The skin "Corvela", tone 0. */
export const darkPalette: Readonly<Palette> = Object.freeze(withOpenNote(darkColumn));

/** The skin "Corvela claro", tone 100. */
export const lightPalette: Readonly<Palette> = Object.freeze(withOpenNote(lightColumn));

function gray(level: number): HexColor {
  const digits = Math.min(255, Math.max(0, Math.round(level)))
    .toString(16)
    .padStart(2, "0");
  return `#${digits}${digits}${digits}`;
}

/** The three backgrounds of a gray level (0 to 80): the level itself, then 9 and 14 lighter. */
export function grayBackgrounds(level: number): Pick<Palette, "background" | "backgroundSecondary" | "panel"> {
  return {
    background: gray(level),
    backgroundSecondary: gray(Math.min(level + 9, 89)),
    panel: gray(Math.min(level + 14, 94)),
  };
}

/** A former default of the context menu, replaced whenever stored colours are read. */
const formerContextMenu = "#f2e6ad";

/**
 * A whole palette from stored colours: each key's colour when it is a valid colour, else the
 * default (the dark palette's where the defaults have none). `openNote` is derived unless stored.
 */
export function normaliseColors(value: unknown, defaults: Partial<Palette> = darkPalette): Palette {
  const stored = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const result = {} as Palette;
  for (const key of colorKeys) {
    if (key === "openNote") continue;
    result[key] = normaliseHex(stored[key], defaults[key] ?? darkPalette[key]);
  }
  if (result.contextMenu === formerContextMenu) result.contextMenu = darkPalette.contextMenu;
  result.openNote = normaliseHex(stored.openNote, openNoteColor(result.backgroundSecondary, result.accent));
  return result;
}
