// The page variables of an appearance, and writing them on the page's root element, which the
// stylesheet of every component and the editor theme read.
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import type { AppearanceSettings } from "./appearanceSettings";
import { colorKeys, colorVariables, type Palette } from "./colorKeys";
import { perceivedBrightness, readableColor } from "./colorMeasures";
import { fontStack } from "./editorFonts";
import { hexToRgba, rgbSteps } from "./hexColor";

/** The blends of the accents that avatars are painted with: 0.25 to 0.75 in steps of 1/16. */
export const avatarSteps: readonly number[] = Array.from({ length: 9 }, (_, i) => 0.25 + 0.0625 * i);

/** The root class that makes the hovered editor line take `--hover-fg`. */
export const whiteHoverClass = "editor-white-hover";

/** Every page variable of the appearance with its value. */
export function appearanceCssVariables(settings: AppearanceSettings): Record<string, string> {
  const c = settings.colors;
  const lightBackground = perceivedBrightness(c.background) > 140;
  const variables: Record<string, string> = {
    "--editor-font": fontStack(settings.font),
    "--editor-font-size": `${settings.fontSize}px`,
    "--editor-line-height": String(settings.lineHeight),
    "--context-menu-fg": perceivedBrightness(c.contextMenu) > 145 ? "#28261e" : "#faf8ed",
    "--context-menu-alpha": lightBackground ? "84%" : "58%",
    "--context-menu-alpha-hover": lightBackground ? "94%" : "76%",
    "--glass": hexToRgba(c.background, 0.75),
    "--glass-strong": hexToRgba(c.backgroundSecondary, 0.93),
    "--open-note-fg": readableColor(c.text, [c.openNote]),
    "--open-note-icon": readableColor(c.accentSecondary, [c.openNote]),
    "--avatar-fg": readableColor(c.onAccent, rgbSteps(c.accent, c.accentSecondary, avatarSteps)),
  };
  settings.headingScales.forEach((scale, i) => {
    variables[`--heading-${i + 1}-scale`] = String(scale / 100);
  });
  for (const key of colorKeys) variables[colorVariables[key]] = c[key];
  return variables;
}

/**
 * Writes the variables of `settings`, with the given font and colours in force (its own or a
 * preview's), on the root's inline style; sets the hover class; raises `pageEvent.appearanceChanged`.
 * Variables are overwritten, never removed.
 */
export function applyAppearance(
  settings: AppearanceSettings,
  font: string,
  colors: Palette,
  root: HTMLElement = document.documentElement,
): void {
  const variables = appearanceCssVariables({ ...settings, font, colors });
  for (const [name, value] of Object.entries(variables)) root.style.setProperty(name, value);
  root.classList.toggle(whiteHoverClass, settings.whiteOnHover);
  emitPageEvent(pageEvent.appearanceChanged);
}
