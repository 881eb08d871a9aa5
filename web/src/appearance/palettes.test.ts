import { describe, expect, it } from "vitest";
import { colorKeys } from "./colorKeys";
import { mixOklab } from "./oklab";
import { darkPalette, grayBackgrounds, lightPalette, normaliseColors, openNoteColor } from "./palettes";

describe("openNoteColor", () => {
  it.each([
    ["#161618", "#10a37f", "#3f6e5f"],
    ["#e4e4e8", "#08745d", "#edf3f1"],
  ])("%s with the accent %s is %s", (background, accent, expected) => {
    expect(openNoteColor(background, accent)).toBe(expected);
  });

  it("tints white twice as strongly on a very light background", () => {
    expect(openNoteColor("#ffffff", "#0969da")).toBe(mixOklab("#ffffff", "#0969da", 0.16));
    expect(openNoteColor("#eeeeee", "#0969da")).toBe(mixOklab("#ffffff", "#0969da", 0.08));
  });

  it("is derived for both built-in palettes", () => {
    expect(darkPalette.openNote).toBe("#3f6e5f");
    expect(lightPalette.openNote).toBe("#edf3f1");
  });
});

describe("grayBackgrounds", () => {
  it.each([
    [13, ["#0d0d0d", "#161616", "#1b1b1b"]],
    [80, ["#505050", "#595959", "#5e5e5e"]],
    [0, ["#000000", "#090909", "#0e0e0e"]],
    [30, ["#1e1e1e", "#272727", "#2c2c2c"]],
  ])("gray %d gives %j", (gray, [background, backgroundSecondary, panel]) => {
    expect(grayBackgrounds(gray)).toEqual({ background, backgroundSecondary, panel });
  });
});

describe("normaliseColors", () => {
  const stored = { background: "#ABCDEF", text: "red", accent: "#123", border: 12, contextMenu: "#F2E6AD" };

  it("keeps valid colours in lower case and takes the defaults for missing or malformed ones", () => {
    const colours = normaliseColors(stored, lightPalette);
    expect(colours.background).toBe("#abcdef");
    expect(colours.text).toBe(lightPalette.text);
    expect(colours.accent).toBe(lightPalette.accent);
    expect(colours.border).toBe(lightPalette.border);
    expect(colours.heading3).toBe(lightPalette.heading3);
    expect(Object.keys(colours).sort()).toEqual([...colorKeys].sort());
  });

  it("replaces the former context-menu default", () => {
    expect(normaliseColors(stored).contextMenu).toBe("#1f9d63");
    expect(normaliseColors({ contextMenu: "#f2e6ad" }).contextMenu).toBe("#1f9d63");
    expect(normaliseColors({ contextMenu: "#f2e6ae" }).contextMenu).toBe("#f2e6ae");
  });

  it("derives the open note from the colours read, never from the defaults' own", () => {
    const defaults = { ...darkPalette, openNote: "#ff00ff" };
    const colours = normaliseColors(
      { backgroundSecondary: "#e4e4e8", accent: "#08745d", openNote: "#12345" },
      defaults,
    );
    expect(colours.openNote).toBe("#edf3f1");
    expect(normaliseColors({ openNote: "#ABCDEF" }, defaults).openNote).toBe("#abcdef");
  });

  it("takes the dark palette for keys the defaults lack, and for a value that is no record", () => {
    expect(normaliseColors({}, { background: "#111111" })).toEqual({
      ...darkPalette,
      background: "#111111",
      openNote: darkPalette.openNote,
    });
    for (const value of [null, "x", 7, undefined]) expect(normaliseColors(value)).toEqual(darkPalette);
  });
});
