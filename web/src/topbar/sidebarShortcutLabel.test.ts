import { describe, expect, it } from "vitest";
import { sidebarShortcutLabel, type PlatformHint } from "./sidebarShortcutLabel";

describe("sidebarShortcutLabel", () => {
  it.each<[PlatformHint, string]>([
    [{ platform: "MacIntel", userAgent: "Mozilla/5.0 (X11; Linux x86_64)" }, "⌘\\"],
    [{ platform: "Linux x86_64", userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)" }, "Ctrl+\\"],
    [{ platform: "", userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)" }, "⌘\\"],
    [{ userAgent: "Mozilla/5.0 (X11; Linux x86_64)" }, "Ctrl+\\"],
    [{ platform: "Win32" }, "Ctrl+\\"],
    [{}, "Ctrl+\\"],
  ])("%j gives %s", (hint, label) => {
    expect(sidebarShortcutLabel(hint)).toBe(label);
  });
});
