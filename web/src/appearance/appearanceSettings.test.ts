// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  appearanceStorageKey,
  clampToStep,
  defaultAppearance,
  loadAppearance,
  normaliseHeadingScales,
  saveAppearance,
} from "./appearanceSettings";
import { darkPalette } from "./palettes";

const store = (value: unknown): void => localStorage.setItem(appearanceStorageKey, JSON.stringify(value));

afterEach(() => localStorage.clear());

describe("clampToStep", () => {
  it.each([
    [40, 11, 24, 15, 1, 24],
    [3, 11, 24, 15, 1, 11],
    [15.5, 11, 24, 15, 1, 16],
    [14.49, 11, 24, 15, 1, 14],
    ["16", 11, 24, 15, 1, 15],
    [Number.NaN, 11, 24, 15, 1, 15],
    [Number.POSITIVE_INFINITY, 11, 24, 15, 1, 15],
    [undefined, 11, 24, 15, 1, 15],
    [1.73, 1.3, 2.2, 1.7, 0.05, 1.75],
    [1.12, 1.3, 2.2, 1.7, 0.05, 1.3],
    [2.5, 1.3, 2.2, 1.7, 0.05, 2.2],
    [1.625, 1.3, 2.2, 1.7, 0.05, 1.65],
    [1.55, 1.3, 2.2, 1.7, 0.05, 1.55],
    [123, 80, 200, 100, 5, 125],
    [122.4, 80, 200, 100, 5, 120],
  ])("%j in %d..%d (fallback %d, step %d) is %d", (value, min, max, fallback, step, expected) => {
    expect(clampToStep(value, min, max, fallback, step)).toBe(expected);
  });
});

describe("normaliseHeadingScales", () => {
  it.each([
    [
      [123, 300],
      [125, 200, 100, 100, 100],
    ],
    [
      [50, 80, 200, 1000, "x", 150, 150],
      [80, 80, 200, 200, 100],
    ],
    ["120", [100, 100, 100, 100, 100]],
    [null, [100, 100, 100, 100, 100]],
  ])("%j reads as %j", (value, expected) => {
    expect(normaliseHeadingScales(value)).toEqual(expected);
  });
});

const nothingStored = {
  font: "Menlo",
  fontSize: 15,
  lineHeight: 1.7,
  headingScales: [100, 100, 100, 100, 100],
  gray: 13,
  tone: 0,
  colors: darkPalette,
  whiteOnHover: true,
  skin: "Corvela",
};

describe("loadAppearance", () => {
  it("gives the defaults when nothing is stored", () => {
    expect(loadAppearance()).toEqual(nothingStored);
    expect(defaultAppearance).toEqual(nothingStored);
  });

  it("answers a fresh copy of the defaults each time", () => {
    const first = loadAppearance();
    first.headingScales[0] = 200;
    first.colors.accent = "#000000";
    expect(loadAppearance().headingScales[0]).toBe(100);
    expect(loadAppearance().colors.accent).toBe(darkPalette.accent);
    expect(defaultAppearance.headingScales[0]).toBe(100);
  });

  it.each(["{not json", "null", "42", "[1, 2]", '"Menlo"'])("gives the defaults for the stored text %s", (text) => {
    localStorage.setItem(appearanceStorageKey, text);
    expect(loadAppearance()).toEqual(nothingStored);
  });

  it("gives the defaults when storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("blocked", "SecurityError");
    });
    expect(loadAppearance()).toEqual(nothingStored);
  });

  it.each([
    [{ fontSize: 40 }, "fontSize", 24],
    [{ fontSize: "16" }, "fontSize", 15],
    [{ lineHeight: 1.73 }, "lineHeight", 1.75],
    [{ lineHeight: 1.12 }, "lineHeight", 1.3],
    [{ lineHeight: 2.5 }, "lineHeight", 2.2],
    [{ headingScales: [123, 300] }, "headingScales", [125, 200, 100, 100, 100]],
    [{ font: "   " }, "font", "Menlo"],
    [{ font: 12 }, "font", "Menlo"],
    [{ font: " Courier" }, "font", " Courier"],
    [{ gray: 95 }, "gray", 80],
    [{ gray: 12.6 }, "gray", 13],
    [{ tone: -4 }, "tone", 0],
    [{ tone: 33.5 }, "tone", 34],
    [{ whiteOnHover: false }, "whiteOnHover", false],
    [{ whiteOnHover: "no" }, "whiteOnHover", true],
    [{}, "skin", null],
    [{ skin: 3 }, "skin", null],
    [{ skin: null }, "skin", null],
    [{ skin: "Nord" }, "skin", "Nord"],
  ])("reads %j with %s as %j", (stored, field, expected) => {
    store(stored);
    expect(loadAppearance()[field as keyof typeof defaultAppearance]).toEqual(expected);
  });

  it("fills missing backgrounds from the gray level and other colours from the dark palette", () => {
    store({ gray: 30, colors: { text: "#FAFAFA", accent: "nope" } });
    const { colors } = loadAppearance();
    expect([colors.background, colors.backgroundSecondary, colors.panel]).toEqual(["#1e1e1e", "#272727", "#2c2c2c"]);
    expect(colors.text).toBe("#fafafa");
    expect(colors.accent).toBe(darkPalette.accent);
  });

  it("reads each field on its own: one broken field keeps the others", () => {
    store({ font: "Monaco", fontSize: "big", lineHeight: 2, colors: "dark", skin: "Gruvbox", tone: 40 });
    const settings = loadAppearance();
    expect([settings.font, settings.fontSize, settings.lineHeight, settings.skin, settings.tone]).toEqual([
      "Monaco",
      15,
      2,
      "Gruvbox",
      40,
    ]);
    expect(settings.colors.heading1).toBe(darkPalette.heading1);
  });
});

describe("saveAppearance", () => {
  it("writes the whole record, which reads back the same", () => {
    const settings = { ...loadAppearance(), font: "Monaco", fontSize: 18, skin: null, tone: 60 };
    expect(saveAppearance(settings)).toBe(true);
    expect(JSON.parse(localStorage.getItem(appearanceStorageKey)!)).toEqual(settings);
    expect(loadAppearance()).toEqual(settings);
  });

  it("answers false when storage refuses", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(saveAppearance(loadAppearance())).toBe(false);
  });
});
