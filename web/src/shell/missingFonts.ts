// The font families that this computer lacks, as the shell found them before the page started.

declare global {
  interface Window {
    __TESSARO_MISSING_FONTS__?: readonly string[];
  }
}

/** The families of the page's font stacks that the shell found missing; none outside the shell. */
export function missingFontFamilies(): ReadonlySet<string> {
  const families = typeof window === "undefined" ? undefined : window.__TESSARO_MISSING_FONTS__;
  return new Set(Array.isArray(families) ? families.filter((family) => typeof family === "string") : []);
}
