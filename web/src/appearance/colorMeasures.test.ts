import { describe, expect, it } from "vitest";
import { contrastRatio, perceivedBrightness, readableColor, relativeLuminance } from "./colorMeasures";

describe("perceivedBrightness", () => {
  it.each([
    ["#000000", 0],
    ["#ffffff", 255],
    ["#ff0000", 76.245],
    ["#00ff00", 149.685],
    ["#0000ff", 29.07],
    ["#1f9d63", 0.299 * 31 + 0.587 * 157 + 0.114 * 99],
  ])("%s is %d", (colour, expected) => {
    expect(perceivedBrightness(colour)).toBeCloseTo(expected, 9);
  });
});

describe("relativeLuminance and contrastRatio", () => {
  it("follow the WCAG 2 definitions", () => {
    expect(relativeLuminance("#ffffff")).toBeCloseTo(1, 12);
    expect(relativeLuminance("#000000")).toBe(0);
    expect(relativeLuminance("#808080")).toBeCloseTo(0.2158605, 6);
    expect(contrastRatio("#000000", "#ffffff")).toBeCloseTo(21, 9);
    expect(contrastRatio("#ffffff", "#000000")).toBeCloseTo(21, 9);
    expect(contrastRatio("#3f6e5f", "#3f6e5f")).toBe(1);
    // The usual example: #777777 on white just misses 4.5.
    expect(contrastRatio("#777777", "#ffffff")).toBeCloseTo(4.478, 3);
  });
});

describe("readableColor", () => {
  it.each([
    // Reaches 4.5 against its one background: kept.
    ["#ececec", ["#3f6e5f"], "#ececec"],
    // Too faint on a light background: black reads best.
    ["#c0c0c0", ["#ffffff"], "#000000"],
    // Too dark on a dark background: white reads best.
    ["#333333", ["#101010"], "#ffffff"],
    // The worst background decides: fine on the first, not on the second.
    ["#ffffff", ["#222222", "#eeeeee"], "#000000"],
    // Under 4.5, but black and white do worse against both ends: the colour stays.
    ["#777777", ["#000000", "#ffffff"], "#777777"],
  ])("%s on %j gives %s", (colour, backgrounds, expected) => {
    expect(readableColor(colour, backgrounds)).toBe(expected);
  });
});
