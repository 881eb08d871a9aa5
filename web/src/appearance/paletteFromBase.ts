// A whole palette from a few base colours: the background, the text and the accent, with any other
// key the base gives kept as given. The rest is mixed in OKLab from those three and the success
// colour.
import type { Palette } from "./colorKeys";
import type { HexColor } from "./hexColor";
import { mixOklab as mix } from "./oklab";
import { darkPalette, lightPalette, openNoteColor } from "./palettes";

/** The base colours: at least the background, the text and the accent. */
export type PaletteBase = Partial<Palette> & Pick<Palette, "background" | "text" | "accent">;

export type PaletteMode = "dark" | "light";

function derived(mode: PaletteMode, base: PaletteBase): Omit<Palette, "openNote"> {
  const dark = mode === "dark";
  const B = base.background;
  const T = base.text;
  const A = base.accent;
  const S = base.success ?? A;
  return {
    background: B,
    backgroundSecondary: mix(B, T, dark ? 0.05 : 0.06),
    panel: mix(B, T, dark ? 0.08 : 0.02),
    contextMenu: "#1f9d63",
    text: T,
    textSecondary: mix(T, B, 0.32),
    textFaint: mix(T, B, dark ? 0.55 : 0.48),
    hoverText: dark ? mix(T, "#ffffff", 0.7) : mix(T, "#000000", 0.6),
    border: mix(B, T, dark ? 0.13 : 0.16),
    borderStrong: mix(B, T, dark ? 0.24 : 0.3),
    accent: A,
    accentSecondary: base.accentSecondary ?? mix(A, T, 0.25),
    onAccent: dark ? B : "#ffffff",
    code: base.code ?? A,
    activeLine: mix(B, T, dark ? 0.035 : 0.04),
    selection: mix(B, A, dark ? 0.3 : 0.22),
    danger: base.danger ?? (dark ? "#ff6b6b" : "#b43838"),
    success: S,
    heading1: base.heading1 ?? A,
    heading2: base.heading2 ?? S,
    heading3: base.heading3 ?? base.code ?? A,
    heading4: base.heading4 ?? base.accentSecondary ?? A,
    heading5: base.heading5 ?? base.danger ?? A,
    checkboxBackground: dark ? mix(B, T, 0.07) : "#ffffff",
    checkboxBorder: mix(B, T, dark ? 0.45 : 0.55),
    checkboxChecked: mix(B, S, dark ? 0.55 : 0.75),
    pillHeader: mix(B, T, dark ? 0.08 : 0.07),
    pillBody: mix(B, T, dark ? 0.03 : 0.025),
    pillCollapsed: mix(B, T, dark ? 0.13 : 0.11),
    pillBorder: mix(B, T, dark ? 0.22 : 0.25),
    pillComplete: mix(B, S, dark ? 0.45 : 0.35),
    pillCollapsedMark: base.pillCollapsedMark ?? base.heading1 ?? A,
  };
}

/** The palette of `mode` derived from `base`; the keys the base gives are kept as given. */
export function paletteFromBase(mode: PaletteMode, base: PaletteBase): Palette {
  const start: Palette = { ...(mode === "dark" ? darkPalette : lightPalette) };
  const given = Object.fromEntries(
    Object.entries(base).filter(([, colour]) => colour !== undefined),
  ) as Partial<Palette>;
  const result = { ...start, ...derived(mode, base), ...given };
  const openNote: HexColor = base.openNote ?? openNoteColor(result.backgroundSecondary, result.accent);
  return { ...result, openNote };
}
