import { describe, expect, it } from "vitest";
import { channelsToHex, hexToChannels, hexToRgba, normaliseHex, rgbSteps } from "./hexColor";

describe("normaliseHex", () => {
  it.each([
    ["#ABCDEF", "#abcdef"],
    ["#10a37f", "#10a37f"],
    ["#abc", "#000001"],
    ["abcdef", "#000001"],
    ["#abcdeg", "#000001"],
    ["#abcdef0", "#000001"],
    [" #abcdef", "#000001"],
    [0xabcdef, "#000001"],
    [null, "#000001"],
  ])("%j gives %s", (value, expected) => {
    expect(normaliseHex(value, "#000001")).toBe(expected);
  });
});

describe("channels", () => {
  it("reads and writes the three 8-bit channels", () => {
    expect(hexToChannels("#10a37f")).toEqual([16, 163, 127]);
    expect(channelsToHex([16, 163, 127])).toBe("#10a37f");
  });

  it("rounds halves up and clamps to 0..255", () => {
    expect(channelsToHex([0.5, 254.5, 127.49])).toBe("#01ff7f");
    expect(channelsToHex([-3, 300, 15.5])).toBe("#00ff10");
  });
});

describe("hexToRgba", () => {
  it("writes the channels in decimal with the alpha", () => {
    expect(hexToRgba("#0d0d0d", 0.75)).toBe("rgba(13, 13, 13, 0.75)");
    expect(hexToRgba("#161618", 0.93)).toBe("rgba(22, 22, 24, 0.93)");
  });
});

describe("rgbSteps", () => {
  it("blends the 8-bit channels without going to linear light", () => {
    expect(rgbSteps("#10a37f", "#19c08f", [0.25, 0.5, 0.75])).toEqual(["#12aa83", "#15b287", "#17b98b"]);
  });

  it("answers the ends at 0 and 1, and the plain sRGB middle of black and white", () => {
    expect(rgbSteps("#000000", "#ffffff", [0, 0.5, 1])).toEqual(["#000000", "#808080", "#ffffff"]);
  });
});
