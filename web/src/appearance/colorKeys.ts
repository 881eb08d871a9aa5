// The 33 colour keys of an appearance: their order, page variables, labels and groups, and the
// built-in colours of each (the dark and light palettes and the two middle targets of the tone
// scale). One table, so that a key's facts stay together.
import type { HexColor } from "./hexColor";

export const colorKeys = [
  "background",
  "backgroundSecondary",
  "panel",
  "contextMenu",
  "text",
  "textSecondary",
  "textFaint",
  "hoverText",
  "border",
  "borderStrong",
  "accent",
  "accentSecondary",
  "onAccent",
  "code",
  "activeLine",
  "selection",
  "openNote",
  "danger",
  "success",
  "heading1",
  "heading2",
  "heading3",
  "heading4",
  "heading5",
  "checkboxBackground",
  "checkboxBorder",
  "checkboxChecked",
  "pillHeader",
  "pillBody",
  "pillCollapsed",
  "pillBorder",
  "pillComplete",
  "pillCollapsedMark",
] as const;

export type ColorKey = (typeof colorKeys)[number];

/** One colour for each of the 33 keys. */
export type Palette = Record<ColorKey, HexColor>;

/** The groups of the colours dialog, in their order. */
export const colorGroups = ["Editor", "Acentos", "Títulos", "Checks y píldoras"] as const;

export type ColorGroup = (typeof colorGroups)[number];

interface KeyFacts {
  variable: string;
  label: string;
  group: ColorGroup;
  /** Dark and light palette colours; null for `openNote`, which is derived. */
  dark: HexColor | null;
  light: HexColor | null;
  /** Where the key heads in the dark half of the tone scale and starts from in the light half. */
  middleDark?: HexColor;
  middleLight?: HexColor;
}

const E = "Editor";
const A = "Acentos";
const T = "Títulos";
const C = "Checks y píldoras";

const facts: Record<ColorKey, KeyFacts> = {
  background: { variable: "--bg", label: "Fondo", group: E, dark: "#0d0d0d", light: "#f1f1f3" },
  backgroundSecondary: { variable: "--bg-2", label: "Fondo secundario", group: E, dark: "#161618", light: "#e4e4e8" },
  panel: { variable: "--panel", label: "Menús", group: E, dark: "#1b1b1e", light: "#fafafd" },
  contextMenu: {
    variable: "--context-menu",
    label: "Menú de clic derecho",
    group: E,
    dark: "#1f9d63",
    light: "#1f9d63",
  },
  text: {
    variable: "--fg",
    label: "Texto",
    group: E,
    dark: "#ececec",
    light: "#202024",
    middleDark: "#ffffff",
    middleLight: "#000000",
  },
  textSecondary: {
    variable: "--muted",
    label: "Texto secundario",
    group: E,
    dark: "#8e8e93",
    light: "#55555d",
    middleDark: "#f1f1f4",
    middleLight: "#000000",
  },
  textFaint: {
    variable: "--faint",
    label: "Texto tenue",
    group: E,
    dark: "#5c5c61",
    light: "#65656d",
    middleDark: "#dedee3",
    middleLight: "#000000",
  },
  hoverText: {
    variable: "--hover-fg",
    label: "Texto al pasar el mouse",
    group: E,
    dark: "#ffffff",
    light: "#101013",
    middleDark: "#ffffff",
    middleLight: "#000000",
  },
  border: {
    variable: "--border",
    label: "Bordes",
    group: E,
    dark: "#29292d",
    light: "#c9c9cf",
    middleDark: "#c9c9cf",
    middleLight: "#303035",
  },
  borderStrong: {
    variable: "--border-strong",
    label: "Bordes resaltados",
    group: E,
    dark: "#424247",
    light: "#a4a4ad",
    middleDark: "#e3e3e7",
    middleLight: "#1e1e22",
  },
  accent: {
    variable: "--accent",
    label: "Acento",
    group: A,
    dark: "#10a37f",
    light: "#08745d",
    middleDark: "#68e4bf",
    middleLight: "#002b23",
  },
  accentSecondary: {
    variable: "--accent-2",
    label: "Acento secundario",
    group: A,
    dark: "#19c08f",
    light: "#0a8066",
    middleDark: "#80edcd",
    middleLight: "#00352a",
  },
  onAccent: {
    variable: "--on-accent",
    label: "Texto sobre acento",
    group: A,
    dark: "#04130d",
    light: "#ffffff",
    middleDark: "#082018",
    middleLight: "#ffffff",
  },
  code: {
    variable: "--code-fg",
    label: "Código",
    group: A,
    dark: "#e6b673",
    light: "#875019",
    middleDark: "#ffd49a",
    middleLight: "#4a2500",
  },
  activeLine: { variable: "--active-line", label: "Línea activa", group: A, dark: "#151515", light: "#e5e5e9" },
  selection: {
    variable: "--selection",
    label: "Selección",
    group: A,
    dark: "#17473d",
    light: "#b8ddd4",
    middleDark: "#315f56",
    middleLight: "#a8d3c8",
  },
  openNote: { variable: "--open-note", label: "Nota abierta", group: A, dark: null, light: null },
  danger: {
    variable: "--danger",
    label: "Error",
    group: A,
    dark: "#ff6b6b",
    light: "#b43838",
    middleDark: "#ffb0b0",
    middleLight: "#5a0808",
  },
  success: {
    variable: "--ok",
    label: "Completado",
    group: A,
    dark: "#10a37f",
    light: "#08745d",
    middleDark: "#68e4bf",
    middleLight: "#002b23",
  },
  heading1: {
    variable: "--heading-1",
    label: "Título #",
    group: T,
    dark: "#3a9cb5",
    light: "#176f84",
    middleDark: "#83e0f4",
    middleLight: "#002832",
  },
  heading2: {
    variable: "--heading-2",
    label: "Título ##",
    group: T,
    dark: "#4aa138",
    light: "#35722c",
    middleDark: "#a2e58e",
    middleLight: "#11320d",
  },
  heading3: {
    variable: "--heading-3",
    label: "Título ###",
    group: T,
    dark: "#e29245",
    light: "#96541f",
    middleDark: "#ffd19e",
    middleLight: "#3a1b00",
  },
  heading4: {
    variable: "--heading-4",
    label: "Título ####",
    group: T,
    dark: "#b58ae6",
    light: "#7151a0",
    middleDark: "#d7bdff",
    middleLight: "#28143f",
  },
  heading5: {
    variable: "--heading-5",
    label: "Título #####",
    group: T,
    dark: "#dc789b",
    light: "#9a4668",
    middleDark: "#ffb5d1",
    middleLight: "#3b1022",
  },
  checkboxBackground: { variable: "--checkbox-bg", label: "Check vacío", group: C, dark: "#222225", light: "#ffffff" },
  checkboxBorder: {
    variable: "--checkbox-border",
    label: "Borde del check",
    group: C,
    dark: "#77777e",
    light: "#66666e",
    middleDark: "#efeff2",
    middleLight: "#2b2b30",
  },
  checkboxChecked: {
    variable: "--checkbox-checked",
    label: "Check marcado",
    group: C,
    dark: "#285f52",
    light: "#2d7967",
    middleDark: "#3f9f85",
    middleLight: "#16483d",
  },
  pillHeader: { variable: "--pill-header", label: "Título de píldora", group: C, dark: "#232326", light: "#e2e2e6" },
  pillBody: { variable: "--pill-body", label: "Cuerpo de píldora", group: C, dark: "#171719", light: "#f7f7f9" },
  pillCollapsed: {
    variable: "--pill-collapsed",
    label: "Píldora colapsada",
    group: C,
    dark: "#303034",
    light: "#d9d9de",
  },
  pillBorder: {
    variable: "--pill-border",
    label: "Borde de píldora",
    group: C,
    dark: "#414146",
    light: "#b1b1b9",
    middleDark: "#d7d7dc",
    middleLight: "#343439",
  },
  pillComplete: {
    variable: "--pill-complete",
    label: "Píldora terminada",
    group: C,
    dark: "#285f52",
    light: "#9dcfc1",
    middleDark: "#49a48c",
    middleLight: "#78b7a6",
  },
  pillCollapsedMark: {
    variable: "--pill-collapsed-mark",
    label: "Marca >>>",
    group: C,
    dark: "#6ca9ba",
    light: "#347387",
    middleDark: "#9edced",
    middleLight: "#0d3038",
  },
};

function column(pick: (key: KeyFacts) => string | null | undefined): Partial<Record<ColorKey, string>> {
  const result: Partial<Record<ColorKey, string>> = {};
  for (const key of colorKeys) {
    const value = pick(facts[key]);
    if (value) result[key] = value;
  }
  return result;
}

/** The page variable of each colour key. */
export const colorVariables = column((key) => key.variable) as Readonly<Record<ColorKey, string>>;

/** The label of each colour row in the colours dialog. */
export const colorLabels = column((key) => key.label) as Readonly<Record<ColorKey, string>>;

/** The keys of a group, in key order. */
export function keysOfGroup(group: ColorGroup): ColorKey[] {
  return colorKeys.filter((key) => facts[key].group === group);
}

/** The dark and light palettes without `openNote`, which is derived from them. */
export const darkColumn = column((key) => key.dark) as Readonly<Omit<Palette, "openNote">>;
export const lightColumn = column((key) => key.light) as Readonly<Omit<Palette, "openNote">>;

/** The targets of the middle of the tone scale; a key without one heads for the OKLab midpoint. */
export const middleDarkTargets: Readonly<Partial<Palette>> = column((key) => key.middleDark);
export const middleLightTargets: Readonly<Partial<Palette>> = column((key) => key.middleLight);
