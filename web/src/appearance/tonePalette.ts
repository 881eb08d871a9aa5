// The tone scale: 0 is the dark palette, 100 the light one. Across the dark half text, borders and
// accents head for light targets; the light half starts from dark ones. Backgrounds, having no
// targets, pass smoothly through the OKLab midpoint.
import { colorKeys, middleDarkTargets, middleLightTargets, type Palette } from "./colorKeys";
import { mixOklab } from "./oklab";
import { darkPalette, lightPalette, openNoteColor } from "./palettes";

/** The palette of a tone, rounded to an integer and clamped to 0..100. */
export function tonePalette(tone: number): Palette {
  const step = Math.min(100, Math.max(0, Math.round(tone)));
  if (step === 0) return { ...darkPalette };
  if (step === 100) return { ...lightPalette };
  const darkHalf = step <= 50;
  const ratio = darkHalf ? step / 50 : (step - 50) / 50;
  const result = {} as Palette;
  for (const key of colorKeys) {
    if (key === "openNote") continue;
    const dark = darkPalette[key];
    const light = lightPalette[key];
    const middle = (darkHalf ? middleDarkTargets : middleLightTargets)[key] ?? mixOklab(dark, light, 0.5);
    result[key] = darkHalf ? mixOklab(dark, middle, ratio) : mixOklab(middle, light, ratio);
  }
  result.openNote = openNoteColor(result.backgroundSecondary, result.accent);
  return result;
}
