// The appearance record kept in local storage. Reading is forgiving: every field is normalised
// on its own (bounds, steps, defaults), so one broken field never costs the others.
import type { Palette } from "./colorKeys";
import { darkPalette, grayBackgrounds, normaliseColors } from "./palettes";

/** The appearance of the editor, as stored under `appearanceStorageKey`. */
export interface AppearanceSettings {
  /** A font name as stored, not trimmed. */
  font: string;
  /** Pixels, 11 to 24. */
  fontSize: number;
  /** A multiple of the font size, 1.3 to 2.2 in steps of 0.05. */
  lineHeight: number;
  /** Percent for heading levels 1 to 5, each 80 to 200 in steps of 5. */
  headingScales: number[];
  /** 0 to 80: shapes only the defaults of the three background colours. */
  gray: number;
  /** 0 (dark) to 100 (light). */
  tone: number;
  colors: Palette;
  whiteOnHover: boolean;
  /** The skin whose colours are in force; null for an own combination. */
  skin: string | null;
}

export const appearanceStorageKey = "corvela_editor_appearance";

export const fontSizeBounds = { min: 11, max: 24, step: 1 } as const;
export const lineHeightBounds = { min: 1.3, max: 2.2, step: 0.05 } as const;
export const headingScaleBounds = { min: 80, max: 200, step: 5 } as const;

/** The appearance when nothing is stored: the dark palette in Menlo. */
export const defaultAppearance: Readonly<AppearanceSettings> = Object.freeze({
  font: "Menlo",
  fontSize: 15,
  lineHeight: 1.7,
  headingScales: [100, 100, 100, 100, 100],
  gray: 13,
  tone: 0,
  colors: darkPalette,
  whiteOnHover: true,
  skin: "Corvela",
});

/** A fresh, unshared copy of the defaults. */
function freshDefaultAppearance(): AppearanceSettings {
  return { ...defaultAppearance, headingScales: [...defaultAppearance.headingScales], colors: { ...darkPalette } };
}

/**
 * Rounds value ÷ step to the nearest integer (halves up), multiplies by step, rounds to two
 * decimals and clamps to min..max. A value that is not a finite number gives the fallback.
 */
export function clampToStep(value: unknown, min: number, max: number, fallback: number, step = 1): number {
  if (typeof value !== "number" || !Number.isFinite(value)) return fallback;
  const stepped = Math.round(value / step) * step;
  const rounded = Math.round(stepped * 100) / 100;
  return Math.min(max, Math.max(min, rounded));
}

/** Five heading scales: missing entries are 100, entries past the fifth are dropped. */
export function normaliseHeadingScales(value: unknown): number[] {
  const stored = Array.isArray(value) ? value : [];
  const { min, max, step } = headingScaleBounds;
  return [0, 1, 2, 3, 4].map((i) => clampToStep(stored[i], min, max, 100, step));
}

export function normaliseFontSize(value: unknown): number {
  return clampToStep(value, fontSizeBounds.min, fontSizeBounds.max, defaultAppearance.fontSize);
}

export function normaliseLineHeight(value: unknown): number {
  const { min, max, step } = lineHeightBounds;
  return clampToStep(value, min, max, defaultAppearance.lineHeight, step);
}

/** A font name that is not blank, kept exactly as given; else null. */
export function storedFontName(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

/** A stored record, each field read on its own. */
function normaliseAppearance(stored: Record<string, unknown>): AppearanceSettings {
  const gray = clampToStep(stored.gray, 0, 80, defaultAppearance.gray);
  return {
    font: storedFontName(stored.font) ?? defaultAppearance.font,
    fontSize: normaliseFontSize(stored.fontSize),
    lineHeight: normaliseLineHeight(stored.lineHeight),
    headingScales: normaliseHeadingScales(stored.headingScales),
    gray,
    tone: clampToStep(stored.tone, 0, 100, defaultAppearance.tone),
    colors: normaliseColors(stored.colors, { ...darkPalette, ...grayBackgrounds(gray) }),
    whiteOnHover: typeof stored.whiteOnHover === "boolean" ? stored.whiteOnHover : true,
    skin: typeof stored.skin === "string" ? stored.skin : null,
  };
}

/** The stored appearance; the defaults when nothing is stored or it cannot be read. */
export function loadAppearance(): AppearanceSettings {
  try {
    const text = localStorage.getItem(appearanceStorageKey);
    if (text === null) return freshDefaultAppearance();
    const stored: unknown = JSON.parse(text);
    // A value that is no record at all (null, a number, a list) is as unreadable as broken JSON.
    if (typeof stored !== "object" || stored === null || Array.isArray(stored)) return freshDefaultAppearance();
    return normaliseAppearance(stored as Record<string, unknown>);
  } catch {
    return freshDefaultAppearance();
  }
}

/** Writes the whole record; false when storage refuses. */
export function saveAppearance(settings: AppearanceSettings): boolean {
  try {
    localStorage.setItem(appearanceStorageKey, JSON.stringify(settings));
    return true;
  } catch {
    return false;
  }
}
