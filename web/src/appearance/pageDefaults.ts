// The page's appearance before the settings are first applied: a root rule with the dark palette
// and the variables no setting changes. It is written from the palette itself, so the defaults and
// the settings can never disagree. The settings later overwrite the colours on the root's inline
// style; --context-menu and --open-note exist only from then on.
import { colorKeys, colorVariables } from "./colorKeys";
import { fontFamilyList, monoFamilies, sansFamilies } from "./fontStacks";
import { darkPalette } from "./palettes";
import "./pageBase.css";

/** The variables that the appearance never changes, and the glass until the first application. */
const fixedPageVariables: Readonly<Record<string, string>> = {
  "--sans": fontFamilyList(sansFamilies),
  "--mono": fontFamilyList(monoFamilies),
  "--field-border": "color-mix(in srgb, var(--fg) 10%, transparent)",
  "--field-border-focus": "color-mix(in srgb, var(--accent) 42%, transparent)",
  "--topbar-h": "64px",
  "--glass": "rgba(20, 20, 23, 0.55)",
  "--glass-strong": "rgba(24, 24, 28, 0.82)",
  "--glass-blur": "saturate(150%) blur(20px)",
};

/** Every variable of the root rule with its value. */
export function defaultPageVariables(): Record<string, string> {
  const variables: Record<string, string> = {};
  for (const key of colorKeys) {
    if (key !== "contextMenu" && key !== "openNote") variables[colorVariables[key]] = darkPalette[key];
  }
  return { ...variables, ...fixedPageVariables };
}

/** The root rule as stylesheet text. */
export function pageDefaultsRule(): string {
  const lines = Object.entries(defaultPageVariables()).map(([name, value]) => `  ${name}: ${value};`);
  return `:root {\n  color-scheme: dark;\n${lines.join("\n")}\n}\n`;
}

const markerAttribute = "data-appearance-defaults";

/** Puts the root rule first in the document's head, once; call before the page is first painted. */
export function installPageDefaults(doc: Document = document): void {
  if (doc.head.querySelector(`style[${markerAttribute}]`)) return;
  const style = doc.createElement("style");
  style.setAttribute(markerAttribute, "");
  style.textContent = pageDefaultsRule();
  doc.head.prepend(style);
}
