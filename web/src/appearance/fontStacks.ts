// The page's font stacks. Each names the families of several systems in order of preference, and
// the web engine looks up every family before the one it draws with, for each size and weight,
// even where the family is absent. The stacks therefore leave out the families that the shell
// found missing on this computer: the engine would skip those anyway, so the same font is drawn,
// with fewer lookups at start.
import { missingFontFamilies } from "../shell/missingFonts";

/** The interface's text. */
export const sansFamilies = ["-apple-system", "BlinkMacSystemFont", "Inter", "Segoe UI", "system-ui", "sans-serif"];
/** Codes and figures of the interface. */
export const monoFamilies = ["ui-monospace", "SF Mono", "JetBrains Mono", "Menlo", "monospace"];
/** The editor's, after the font the user chose. */
export const editorFallbackFamilies = ["ui-monospace", "Menlo", "Consolas", "monospace"];

// Keywords that the engine resolves itself: never looked up by name, so always kept.
const genericFamilies = new Set(["serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui", "math"]);

function cssFamily(family: string): string {
  return genericFamilies.has(family) || /^-?[A-Za-z_][\w-]*$/.test(family) ? family : JSON.stringify(family);
}

/**
 * The CSS font-family list of `families` in their order, less those in `missing`; generic
 * families always stay, and the list stays whole rather than empty.
 */
export function fontFamilyList(
  families: readonly string[],
  missing: ReadonlySet<string> = missingFontFamilies(),
): string {
  const kept = families.filter((family) => genericFamilies.has(family) || !missing.has(family));
  return (kept.length > 0 ? kept : families).map(cssFamily).join(", ");
}
