// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { colorKeys, colorVariables } from "./colorKeys";
import { darkPalette } from "./palettes";
import { defaultPageVariables, installPageDefaults, pageDefaultsRule } from "./pageDefaults";

afterEach(() => document.head.replaceChildren());

describe("the page's defaults", () => {
  it("set every colour variable to the dark palette, except the context menu and the open note", () => {
    const variables = defaultPageVariables();
    for (const key of colorKeys) {
      const expected = key === "contextMenu" || key === "openNote" ? undefined : darkPalette[key];
      expect([key, variables[colorVariables[key]]]).toEqual([key, expected]);
    }
  });

  it("set the variables that no setting changes", () => {
    const colourNames = new Set(Object.values(colorVariables));
    expect(
      Object.fromEntries(Object.entries(defaultPageVariables()).filter(([name]) => !colourNames.has(name))),
    ).toEqual({
      "--sans": '-apple-system, BlinkMacSystemFont, Inter, "Segoe UI", system-ui, sans-serif',
      "--mono": 'ui-monospace, "SF Mono", "JetBrains Mono", Menlo, monospace',
      "--field-border": "color-mix(in srgb, var(--fg) 10%, transparent)",
      "--field-border-focus": "color-mix(in srgb, var(--accent) 42%, transparent)",
      "--topbar-h": "64px",
      "--glass": "rgba(20, 20, 23, 0.55)",
      "--glass-strong": "rgba(24, 24, 28, 0.82)",
      "--glass-blur": "saturate(150%) blur(20px)",
    });
  });

  it("are one root rule, put first in the head once", () => {
    const earlier = document.createElement("style");
    document.head.append(earlier);
    installPageDefaults();
    installPageDefaults();
    const styles = document.head.querySelectorAll("style");
    expect(styles).toHaveLength(2);
    expect(styles[0]!.textContent).toBe(pageDefaultsRule());
    expect(pageDefaultsRule()).toMatch(/^:root \{\n {2}color-scheme: dark;\n {2}--bg: #0d0d0d;\n/);
    expect(pageDefaultsRule()).toContain("  --glass-blur: saturate(150%) blur(20px);\n}\n");
  });
});
