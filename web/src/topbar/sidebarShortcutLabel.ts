// The sidebar's shortcut as its tooltip names it.

/** What the label is decided from; the page's navigator by default. */
export interface PlatformHint {
  platform?: string;
  userAgent?: string;
}

function pageNavigator(): PlatformHint {
  return typeof navigator === "undefined" ? {} : navigator;
}

/** "⌘\" when the platform (or, without one, the user agent) names a Mac, else "Ctrl+\". */
export function sidebarShortcutLabel(hint: PlatformHint = pageNavigator()): string {
  const source = hint.platform ? hint.platform : (hint.userAgent ?? "");
  return /mac/i.test(source) ? "⌘\\" : "Ctrl+\\";
}
