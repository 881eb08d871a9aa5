// The user's own skins in local storage, with the migration of the older list of named palettes
// (read to migrate, never written or removed).
import type { AppearanceSettings } from "./appearanceSettings";
import { normaliseFontSize, normaliseHeadingScales, normaliseLineHeight, storedFontName } from "./appearanceSettings";
import { darkPalette, normaliseColors } from "./palettes";
import type { Skin, Typography } from "./skin";
import { cutToLimit, uniqueSkinName } from "./skinNames";

export const userSkinsStorageKey = "corvela_editor_skins";
export const legacyPalettesStorageKey = "corvela_editor_named_palettes";

/** Stored type settings read with the bounds of the appearance record; none without a font. */
export function normaliseTypography(value: unknown): Typography | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const stored = value as Record<string, unknown>;
  const font = storedFontName(stored.font);
  if (font === null) return undefined;
  return {
    font,
    fontSize: normaliseFontSize(stored.fontSize),
    lineHeight: normaliseLineHeight(stored.lineHeight),
    headingScales: normaliseHeadingScales(stored.headingScales),
  };
}

/** The type settings of an appearance record, with a copy of its heading scales. */
export function typographyOf(settings: AppearanceSettings): Typography {
  return {
    font: settings.font,
    fontSize: settings.fontSize,
    lineHeight: settings.lineHeight,
    headingScales: [...settings.headingScales],
  };
}

// Entries without a name, with a blank one or without colours are dropped; names are made unique.
function readSkins(value: unknown, withTypography: boolean): Skin[] {
  if (!Array.isArray(value)) return [];
  const taken = new Set<string>();
  const skins: Skin[] = [];
  for (const entry of value as unknown[]) {
    if (typeof entry !== "object" || entry === null) continue;
    const stored = entry as Record<string, unknown>;
    const name = typeof stored.name === "string" ? cutToLimit(stored.name.trim()) : "";
    if (name === "" || typeof stored.colors !== "object" || stored.colors === null) continue;
    const skin: Skin = {
      name: uniqueSkinName(name, taken),
      colors: normaliseColors(stored.colors, darkPalette),
      builtIn: false,
    };
    const typography = withTypography ? normaliseTypography(stored.typography) : undefined;
    if (typography) skin.typography = typography;
    skins.push(skin);
  }
  return skins;
}

/** The user's skins; none when storage cannot be read. */
export function loadUserSkins(): Skin[] {
  try {
    const text = localStorage.getItem(userSkinsStorageKey);
    if (text !== null) return readSkins(JSON.parse(text), true);
    const legacy = localStorage.getItem(legacyPalettesStorageKey);
    const migrated = legacy === null ? [] : readSkins(JSON.parse(legacy), false);
    if (migrated.length > 0) saveUserSkins(migrated);
    return migrated;
  } catch {
    return [];
  }
}

/** Writes the skins that are not built in; false when storage refuses. */
export function saveUserSkins(skins: readonly Skin[]): boolean {
  const stored = skins
    .filter((skin) => !skin.builtIn)
    .map((skin) =>
      skin.typography
        ? { name: skin.name, colors: skin.colors, typography: skin.typography }
        : { name: skin.name, colors: skin.colors },
    );
  try {
    localStorage.setItem(userSkinsStorageKey, JSON.stringify(stored));
    return true;
  } catch {
    return false;
  }
}
