// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { darkPalette } from "./palettes";
import {
  legacyPalettesStorageKey,
  loadUserSkins,
  normaliseTypography,
  saveUserSkins,
  userSkinsStorageKey,
} from "./userSkins";

const stored = (key: string, value: unknown): void =>
  localStorage.setItem(key, typeof value === "string" ? value : JSON.stringify(value));
const colours = { background: "#101010", accent: "#ABCDEF" };

afterEach(() => localStorage.clear());

describe("normaliseTypography", () => {
  it.each([
    [null, undefined],
    ["Menlo", undefined],
    [{ fontSize: 12 }, undefined],
    [{ font: "  " }, undefined],
    [{ font: "Monaco" }, { font: "Monaco", fontSize: 15, lineHeight: 1.7, headingScales: [100, 100, 100, 100, 100] }],
    [
      { font: " Monaco", fontSize: 30, lineHeight: 1.42, headingScales: [150, 70] },
      { font: " Monaco", fontSize: 24, lineHeight: 1.4, headingScales: [150, 80, 100, 100, 100] },
    ],
  ])("reads %j as %j", (value, expected) => {
    expect(normaliseTypography(value)).toEqual(expected);
  });
});

describe("loadUserSkins", () => {
  it("reads names, colours and type settings, and marks the skins as the user's", () => {
    stored(userSkinsStorageKey, [
      { name: "  Clase  ", colors: colours, typography: { font: "Monaco", fontSize: 18 } },
      { name: "Noche", colors: {} },
    ]);
    const [clase, noche] = loadUserSkins();
    expect(clase).toEqual({
      name: "Clase",
      colors: { ...darkPalette, background: "#101010", accent: "#abcdef", openNote: clase!.colors.openNote },
      typography: { font: "Monaco", fontSize: 18, lineHeight: 1.7, headingScales: [100, 100, 100, 100, 100] },
      builtIn: false,
    });
    expect(clase!.colors.openNote).not.toBe(darkPalette.openNote);
    expect(noche).toEqual({ name: "Noche", colors: darkPalette, builtIn: false });
  });

  it("drops broken entries", () => {
    stored(userSkinsStorageKey, [
      { colors: colours },
      { name: "   ", colors: colours },
      { name: 5, colors: colours },
      { name: "Sin colores" },
      { name: "Colores raros", colors: "rojo" },
      "Plan",
      null,
      { name: "Bueno", colors: colours },
    ]);
    expect(loadUserSkins().map((skin) => skin.name)).toEqual(["Bueno"]);
  });

  it("makes names unique and never built in", () => {
    stored(
      userSkinsStorageKey,
      ["Nord", "nord", "Plan", "Plan", "Plan"].map((name) => ({ name, colors: colours })),
    );
    expect(loadUserSkins().map((skin) => skin.name)).toEqual(["Nord (mío)", "nord 2", "Plan", "Plan 2", "Plan 3"]);
  });

  it("cuts a stored name of 100 characters to 80", () => {
    stored(userSkinsStorageKey, [{ name: "x".repeat(100), colors: colours }]);
    expect(loadUserSkins()[0]!.name).toBe("x".repeat(80));
  });

  it.each(["{oops", '{"name": "Plan"}', "null"])("answers no skins for the stored text %s", (text) => {
    stored(userSkinsStorageKey, text);
    expect(loadUserSkins()).toEqual([]);
  });

  it("answers no skins when storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("blocked", "SecurityError");
    });
    expect(loadUserSkins()).toEqual([]);
  });

  it("migrates the named palettes once the new key is absent, leaving the old key", () => {
    const legacy = [
      { name: "Uno", colors: colours, typography: { font: "Monaco" } },
      { name: "Dos", colors: { text: "#eeeeee" } },
    ];
    stored(legacyPalettesStorageKey, legacy);
    const skins = loadUserSkins();
    expect(skins.map((skin) => [skin.name, skin.typography])).toEqual([
      ["Uno", undefined],
      ["Dos", undefined],
    ]);
    expect(JSON.parse(localStorage.getItem(userSkinsStorageKey)!)).toEqual(
      skins.map(({ name, colors }) => ({ name, colors })),
    );
    expect(JSON.parse(localStorage.getItem(legacyPalettesStorageKey)!)).toEqual(legacy);
  });

  it("writes nothing when the named palettes give no skin", () => {
    stored(legacyPalettesStorageKey, [{ name: "" }]);
    expect(loadUserSkins()).toEqual([]);
    expect(localStorage.getItem(userSkinsStorageKey)).toBeNull();
  });

  it("does not read the named palettes while the new key holds a list, even an empty one", () => {
    stored(userSkinsStorageKey, []);
    stored(legacyPalettesStorageKey, [{ name: "Uno", colors: colours }]);
    expect(loadUserSkins()).toEqual([]);
  });
});

describe("saveUserSkins", () => {
  it("writes the user's skins only, with type settings when they have any", () => {
    const own = { name: "Clase", colors: darkPalette, builtIn: false };
    const typed = {
      ...own,
      name: "Grande",
      typography: { font: "Monaco", fontSize: 20, lineHeight: 2, headingScales: [100, 100, 100, 100, 100] },
    };
    const builtIn = { name: "Nord", description: "x", colors: darkPalette, builtIn: true };
    expect(saveUserSkins([own, builtIn, typed])).toBe(true);
    expect(JSON.parse(localStorage.getItem(userSkinsStorageKey)!)).toEqual([
      { name: "Clase", colors: darkPalette },
      { name: "Grande", colors: darkPalette, typography: typed.typography },
    ]);
    expect(loadUserSkins()).toEqual([own, typed]);
  });

  it("answers false when storage refuses", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(saveUserSkins([])).toBe(false);
  });
});
