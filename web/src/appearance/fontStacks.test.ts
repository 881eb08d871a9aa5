import { describe, expect, it } from "vitest";
import { editorFallbackFamilies, fontFamilyList, monoFamilies, sansFamilies } from "./fontStacks";

describe("fontFamilyList", () => {
  const none: string[] = [];
  it.each([
    [
      "nothing missing: the stack as written",
      sansFamilies,
      none,
      '-apple-system, BlinkMacSystemFont, Inter, "Segoe UI", system-ui, sans-serif',
    ],
    ["nothing missing", monoFamilies, none, 'ui-monospace, "SF Mono", "JetBrains Mono", Menlo, monospace'],
    [
      "a computer with Inter alone",
      sansFamilies,
      ["-apple-system", "BlinkMacSystemFont", "Segoe UI"],
      "Inter, system-ui, sans-serif",
    ],
    [
      "every named family missing",
      sansFamilies,
      ["-apple-system", "BlinkMacSystemFont", "Inter", "Segoe UI"],
      "system-ui, sans-serif",
    ],
    ["JetBrains Mono installed", monoFamilies, ["ui-monospace", "SF Mono", "Menlo"], '"JetBrains Mono", monospace'],
    [
      "the order is the stack's, not the list's",
      editorFallbackFamilies,
      ["Consolas", "ui-monospace"],
      "Menlo, monospace",
    ],
    [
      "generic families stay even when listed",
      ["system-ui", "sans-serif"],
      ["system-ui", "sans-serif"],
      "system-ui, sans-serif",
    ],
    ["a stack that would be empty stays whole", ["Menlo", "Consolas"], ["Menlo", "Consolas"], "Menlo, Consolas"],
    [
      "names other than identifiers are quoted",
      ["Fira Code", "3270", 'My "Mono"'],
      none,
      '"Fira Code", "3270", "My \\"Mono\\""',
    ],
  ])("%s", (_, families, missing, expected) => {
    expect(fontFamilyList(families, new Set(missing))).toBe(expected);
  });
});
