// The monospaced fonts the editor offers and how their presence is tested: a font is there when
// text set in it measures differently from the generic family it falls back to. A font missing on
// this computer (on Linux most of them) falls back through `fontStack` to the system's monospace.
import { editorFallbackFamilies, fontFamilyList } from "./fontStacks";

/** The fonts offered, in this order. */
export const editorFonts = [
  "Menlo",
  "Monaco",
  "SF Mono",
  "PT Mono",
  "Andale Mono",
  "Courier New",
  "Courier",
  "Consolas",
  "Cascadia Mono",
  "Lucida Console",
] as const;

const probeText = "mmmmmmmmmmlli0O@#WWiiii";
const genericFamilies = ["monospace", "serif", "sans-serif"];

/** The part of a 2D canvas context the test needs. */
export interface TextMeasurer {
  font: string;
  measureText(text: string): { width: number };
}

// One off-screen canvas for the page's life; undefined until first used, null without a 2D context.
let measurer: TextMeasurer | null | undefined;

function pageMeasurer(): TextMeasurer | null {
  if (measurer === undefined) measurer = document.createElement("canvas").getContext("2d");
  return measurer;
}

/** True when `font` changes the width of the test text in any generic family. */
export function fontRendersWith(context: TextMeasurer, font: string): boolean {
  const width = (family: string): number => {
    context.font = `72px ${family}`;
    return context.measureText(probeText).width;
  };
  return genericFamilies.some((family) => width(family) !== width(`${JSON.stringify(font)}, ${family}`));
}

/** Whether the font is installed; true when it cannot be told (no 2D context, or a failure). */
export function isFontAvailable(font: string): boolean {
  try {
    const context = pageMeasurer();
    return context === null ? true : fontRendersWith(context, font);
  } catch {
    return true;
  }
}

/**
 * The offered fonts found on this computer, in list order, with `current` first when it is set
 * and not among them; all ten when none is found and there is no current font.
 */
export function availableFonts(current: string | null | undefined, available = isFontAvailable): string[] {
  const found: string[] = editorFonts.filter((font) => available(font));
  if (current && !found.includes(current)) found.unshift(current);
  return found.length > 0 ? found : [...editorFonts];
}

/**
 * The CSS font family of the editor: the font, always first as the user chose it, then the
 * monospaced fallbacks that are not `missing` here.
 */
export function fontStack(font: string, missing?: ReadonlySet<string>): string {
  return `${JSON.stringify(font)}, ${fontFamilyList(editorFallbackFamilies, missing)}`;
}

/** For tests: replaces the page's measuring context (undefined makes a canvas again). */
export const __test = {
  useMeasurer(context: TextMeasurer | null | undefined): void {
    measurer = context;
  },
};
