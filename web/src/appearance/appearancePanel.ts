// What the open-appearance page event may ask the appearance controls for.
import type { AppearancePanel } from "../events/pageEvents";

/** Whether a value names a popover or the colours dialog; any other detail is ignored. */
export function isAppearancePanel(value: unknown): value is AppearancePanel {
  return value === "font" || value === "style" || value === "palette";
}
