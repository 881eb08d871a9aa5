// What the colours dialog does with skins: lay one over the settings, find the one in force,
// save the edited settings as a skin of the user's, delete one.
import type { AppearanceSettings } from "./appearanceSettings";
import { builtInSkins, isBuiltInSkinName } from "./builtInSkins";
import { colorKeys, type Palette } from "./colorKeys";
import { skinKey, skinNameLimit, type Skin } from "./skin";
import { nameLength } from "./skinNames";
import { saveUserSkins, typographyOf } from "./userSkins";

/** The settings with the skin's colours, and its type settings when it has any. */
export function applySkin(settings: AppearanceSettings, skin: Skin): AppearanceSettings {
  const typography = skin.typography;
  return {
    ...settings,
    ...(typography ? { font: typography.font, fontSize: typography.fontSize, lineHeight: typography.lineHeight } : {}),
    headingScales: [...(typography ? typography.headingScales : settings.headingScales)],
    colors: { ...skin.colors },
    skin: skin.name,
  };
}

/** True when every colour key of `a` holds the same text in `b`. */
export function sameColors(a: Palette, b: Palette): boolean {
  return colorKeys.every((key) => a[key] === b[key]);
}

/** The skin to mark when the dialog opens: the one named by the settings, else the first with the same colours. */
export function chosenSkinAtOpen(settings: AppearanceSettings, userSkins: readonly Skin[]): string | null {
  const all = [...builtInSkins, ...userSkins];
  if (settings.skin !== null && all.some((skin) => skin.name === settings.skin)) return settings.skin;
  return all.find((skin) => sameColors(skin.colors, settings.colors))?.name ?? null;
}

/** The outcome of saving or deleting: the new list of the user's skins, or a sentence for the user. */
type SkinListChange = { skins: Skin[]; name: string } | { error: string };

/**
 * Saves the edited settings as a skin of the user's under `name` (trimmed, inner white space
 * collapsed). A skin of the same name is replaced in place only when the edit started from it.
 */
export function saveSkinAs(
  name: string,
  edited: AppearanceSettings,
  editingBase: string | null,
  userSkins: readonly Skin[],
): SkinListChange {
  const clean = name.trim().replace(/\s+/g, " ");
  if (clean === "") return { error: "Escribí un nombre." };
  if (nameLength(clean) > skinNameLimit) return { error: `Usá un nombre más corto (hasta ${skinNameLimit} letras).` };
  if (isBuiltInSkinName(clean)) return { error: "Ese nombre es de un skin de ejemplo. Elegí otro." };
  const existing = userSkins.findIndex((skin) => skinKey(skin.name) === skinKey(clean));
  const replaces = existing >= 0 && editingBase !== null && skinKey(editingBase) === skinKey(clean);
  if (existing >= 0 && !replaces) return { error: "Ya tenés un skin con ese nombre. Elegí otro." };
  const skin: Skin = { name: clean, colors: { ...edited.colors }, typography: typographyOf(edited), builtIn: false };
  const skins = replaces ? userSkins.map((old, i) => (i === existing ? skin : old)) : [...userSkins, skin];
  if (!saveUserSkins(skins)) return { error: "No se pudo guardar: el almacenamiento de esta computadora está lleno." };
  return { skins, name: clean };
}

/** Deletes the skin (found by identity); null when it is not in the list. Asking first is the caller's. */
export function deleteSkin(skin: Skin, userSkins: readonly Skin[]): SkinListChange | null {
  if (!userSkins.includes(skin)) return null;
  const skins = userSkins.filter((other) => other !== skin);
  if (!saveUserSkins(skins)) return { error: "No se pudo borrar: el almacenamiento de esta computadora no responde." };
  return { skins, name: skin.name };
}
