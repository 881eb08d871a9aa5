// The sidebar's width in CSS pixels, kept in local storage under one key for every window.

/** The widths the user may drag the sidebar to. */
const sidebarWidthRange = { min: 170, max: 480 } as const;

/** The width before the user changed it, and after a double-click on the edge. */
export const defaultSidebarWidth = 248;

const widthKey = "corvela_editor_barra_ancho";

/** The width kept within `sidebarWidthRange`. */
export function clampSidebarWidth(width: number): number {
  return Math.min(sidebarWidthRange.max, Math.max(sidebarWidthRange.min, width));
}

/** The stored width when it is a finite number within range; 248 for anything else. */
export function loadSidebarWidth(): number {
  let text: string | null = null;
  try {
    text = window.localStorage.getItem(widthKey);
  } catch {
    return defaultSidebarWidth;
  }
  // Number("") is 0 and Number(" 300 ") is 300; only a written number counts.
  const width = text === null || text.trim() === "" ? NaN : Number(text);
  if (!Number.isFinite(width) || width < sidebarWidthRange.min || width > sidebarWidthRange.max) {
    return defaultSidebarWidth;
  }
  return width;
}

/** Stores the width; a storage that refuses it is ignored, the width then lasts for this page only. */
export function storeSidebarWidth(width: number): void {
  try {
    window.localStorage.setItem(widthKey, String(width));
  } catch {
    // Nothing to tell the user: the sidebar keeps its width until the window closes.
  }
}
