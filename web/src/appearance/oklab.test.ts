import { describe, expect, it } from "vitest";
import { builtInSkins } from "./builtInSkins";
import { colorKeys } from "./colorKeys";
import { channelsToHex } from "./hexColor";
import { hexToOklab, mixOklab, oklabToHex } from "./oklab";

describe("hexToOklab", () => {
  // Reference coordinates published with OKLab.
  it.each([
    ["#ffffff", [1, 0, 0]],
    ["#000000", [0, 0, 0]],
    ["#ff0000", [0.627955, 0.224863, 0.125846]],
    ["#00ff00", [0.86644, -0.233888, 0.179498]],
    ["#0000ff", [0.452014, -0.032457, -0.311528]],
  ] as const)("%s is %j", (colour, expected) => {
    const lab = hexToOklab(colour);
    expected.forEach((value, i) => expect(lab[i]).toBeCloseTo(value, 4));
  });
});

describe("oklabToHex", () => {
  it("brings back every colour of a grid and of every built-in skin", () => {
    const grid: string[] = [];
    for (let r = 0; r <= 255; r += 15)
      for (let g = 0; g <= 255; g += 15) for (let b = 0; b <= 255; b += 15) grid.push(channelsToHex([r, g, b]));
    const skinColours = builtInSkins.flatMap((skin) => colorKeys.map((key) => skin.colors[key]));
    for (const colour of [...grid, ...skinColours]) expect(oklabToHex(hexToOklab(colour))).toBe(colour);
  });

  it("clips colours outside the sRGB gamut channel by channel", () => {
    expect(oklabToHex([1.2, 0, 0])).toBe("#ffffff");
    expect(oklabToHex([-0.1, 0, 0])).toBe("#000000");
    // A strong red beyond the gamut: green and blue clip to zero, red to full.
    expect(oklabToHex([0.65, 0.4, 0.2])).toBe("#ff0000");
  });
});

describe("mixOklab", () => {
  it.each([
    ["#000000", "#ffffff", 0.5, "#636363"],
    ["#0d0d0d", "#10a37f", 0, "#0d0d0d"],
    ["#0d0d0d", "#10a37f", 1, "#10a37f"],
    ["#0d0d0d", "#10a37f", -0.5, "#0d0d0d"],
    ["#0d0d0d", "#10a37f", 1.5, "#10a37f"],
  ])("%s to %s at %s is %s", (from, to, amount, expected) => {
    expect(mixOklab(from, to, amount)).toBe(expected);
  });
});
