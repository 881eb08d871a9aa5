// What the open-appearance page event may ask the appearance controls for, and the class that
// marks the colours dialog's overlay.
import type { AppearancePanel } from "../events/pageEvents";

/** Whether a value names a popover or the colours dialog; any other detail is ignored. */
export function isAppearancePanel(value: unknown): value is AppearancePanel {
  return value === "font" || value === "style" || value === "palette";
}

/** The class of the colours dialog's overlay, which presses outside the appearance controls may land on. */
export const stylesOverlayClass = "styles-overlay";
