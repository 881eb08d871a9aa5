import { describe, expect, it } from "vitest";
import { colorKeys } from "./colorKeys";
import { hexToChannels } from "./hexColor";
import { darkPalette, lightPalette, openNoteColor } from "./palettes";
import { tonePalette } from "./tonePalette";

const distance = (a: string, b: string): number => {
  const [x, y] = [hexToChannels(a), hexToChannels(b)];
  return Math.max(...x.map((value, i) => Math.abs(value - y[i]!)));
};

describe("tonePalette", () => {
  it("answers the built-in palettes at the ends, open note included", () => {
    expect(tonePalette(0)).toEqual(darkPalette);
    expect(tonePalette(100)).toEqual(lightPalette);
  });

  it.each([
    [25, "background", "#3d3d3d"],
    [25, "accent", "#43c39e"],
    [50, "text", "#ffffff"],
    [51, "text", "#000000"],
  ] as const)("tone %d gives %s %s", (tone, key, expected) => {
    expect(tonePalette(tone)[key]).toBe(expected);
  });

  it("rounds and clamps the tone", () => {
    expect(tonePalette(-5)).toEqual(tonePalette(0));
    expect(tonePalette(49.6)).toEqual(tonePalette(50));
    expect(tonePalette(140)).toEqual(tonePalette(100));
  });

  it("moves the backgrounds smoothly past the middle while text and accents jump", () => {
    const [middle, next] = [tonePalette(50), tonePalette(51)];
    for (const key of ["background", "backgroundSecondary", "panel", "activeLine", "pillBody"] as const)
      expect(distance(middle[key], next[key])).toBeLessThanOrEqual(3);
    for (const key of ["text", "accent", "border"] as const)
      expect(distance(middle[key], next[key])).toBeGreaterThan(100);
  });

  it("derives the open note of every tone from its own colours", () => {
    for (const tone of [1, 25, 50, 51, 75, 99]) {
      const palette = tonePalette(tone);
      expect(palette.openNote).toBe(openNoteColor(palette.backgroundSecondary, palette.accent));
      expect(Object.keys(palette).sort()).toEqual([...colorKeys].sort());
    }
  });
});
