// The window events of the appearance.

/** Raised, without detail, right after the page variables were written on the root. */
export const appearanceChangedEvent = "editor-appearance-changed";

/** Asks the appearance controls to open a popover or the colours dialog. */
export const openAppearanceEvent = "editor-open-appearance";

/** What `openAppearanceEvent` may ask for; any other detail is ignored. */
export type AppearancePanel = "font" | "style" | "palette";

export function isAppearancePanel(value: unknown): value is AppearancePanel {
  return value === "font" || value === "style" || value === "palette";
}
