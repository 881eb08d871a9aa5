// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { loadAppearance, type AppearanceSettings } from "./appearanceSettings";
import { builtInSkins } from "./builtInSkins";
import { darkPalette, lightPalette } from "./palettes";
import type { Skin } from "./skin";
import { applySkin, chosenSkinAtOpen, deleteSkin, sameColors, saveSkinAs } from "./skinRules";
import { loadUserSkins, userSkinsStorageKey } from "./userSkins";

const nord = builtInSkins.find((skin) => skin.name === "Nord")!;
const typography = { font: "Monaco", fontSize: 19, lineHeight: 2, headingScales: [150, 140, 130, 120, 110] };
const own = (name: string, changes: Partial<Skin> = {}): Skin => ({
  name,
  colors: { ...lightPalette },
  builtIn: false,
  ...changes,
});
const settings = (changes: Partial<AppearanceSettings> = {}): AppearanceSettings => ({
  ...loadAppearance(),
  font: "Courier",
  fontSize: 13,
  headingScales: [200, 100, 100, 100, 100],
  tone: 30,
  gray: 20,
  ...changes,
});
const refuseWrites = () =>
  vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
    throw new DOMException("full", "QuotaExceededError");
  });

afterEach(() => localStorage.clear());

describe("applySkin", () => {
  it("keeps the type settings, tone and gray in force for a skin without its own", () => {
    const before = settings();
    const after = applySkin(before, nord);
    expect(after).toEqual({ ...before, colors: nord.colors, skin: "Nord" });
    expect(after.colors).not.toBe(nord.colors);
    expect(after.headingScales).not.toBe(before.headingScales);
  });

  it("replaces the type settings with a skin's own", () => {
    const skin = own("Grande", { typography });
    const after = applySkin(settings(), skin);
    expect([after.font, after.fontSize, after.lineHeight, after.headingScales]).toEqual([
      "Monaco",
      19,
      2,
      typography.headingScales,
    ]);
    expect([after.tone, after.gray, after.skin]).toEqual([30, 20, "Grande"]);
    expect(after.headingScales).not.toBe(typography.headingScales);
  });
});

describe("sameColors", () => {
  it("compares every colour key", () => {
    expect(sameColors(darkPalette, { ...darkPalette })).toBe(true);
    expect(sameColors(darkPalette, { ...darkPalette, pillCollapsedMark: "#000000" })).toBe(false);
  });
});

describe("chosenSkinAtOpen", () => {
  it.each([
    ["the skin named by the settings", { skin: "Nord", colors: lightPalette }, [], "Nord"],
    ["a skin of the user's by its exact name", { skin: "Clase", colors: darkPalette }, [own("Clase")], "Clase"],
    [
      "the first skin with the same colours when the name is unknown",
      { skin: "Borrado", colors: nord.colors },
      [],
      "Nord",
    ],
    ["no match by letter case alone", { skin: "nord", colors: lightPalette }, [], "Corvela claro"],
    [
      "a skin of the user's by its colours",
      { skin: null, colors: { ...lightPalette, accent: "#123456" } },
      [own("Clase", { colors: { ...lightPalette, accent: "#123456" } })],
      "Clase",
    ],
    ["none when nothing matches", { skin: null, colors: { ...darkPalette, accent: "#123456" } }, [], null],
  ] as const)("answers %s", (_, changes, userSkins, expected) => {
    expect(chosenSkinAtOpen(settings(changes), userSkins as readonly Skin[])).toBe(expected);
  });
});

describe("saveSkinAs", () => {
  const edited = settings({ colors: { ...darkPalette, accent: "#ff0000" }, font: "Monaco", fontSize: 17 });

  it.each([
    ["   ", null, "Escribí un nombre."],
    ["x".repeat(81), null, "Usá un nombre más corto (hasta 80 letras)."],
    [" nord ", "Nord", "Ese nombre es de un skin de ejemplo. Elegí otro."],
    ["CLASE", null, "Ya tenés un skin con ese nombre. Elegí otro."],
    ["clase", "Otra", "Ya tenés un skin con ese nombre. Elegí otro."],
  ])("refuses %j while editing %j: %s", (name, base, error) => {
    expect(saveSkinAs(name, edited, base, [own("Clase"), own("Otra")])).toEqual({ error });
    expect(localStorage.getItem(userSkinsStorageKey)).toBeNull();
  });

  it("appends a new skin with the edited colours and type settings, and stores the list", () => {
    const skins = [own("Clase")];
    const result = saveSkinAs("  Mi   skin ", edited, "Nord", skins);
    expect(result).toEqual({
      name: "Mi skin",
      skins: [
        skins[0],
        {
          name: "Mi skin",
          colors: edited.colors,
          typography: { font: "Monaco", fontSize: 17, lineHeight: 1.7, headingScales: [200, 100, 100, 100, 100] },
          builtIn: false,
        },
      ],
    });
    expect(loadUserSkins()).toEqual((result as { skins: Skin[] }).skins);
    expect(skins).toHaveLength(1);
  });

  it("accepts a name of exactly 80 characters", () => {
    expect(saveSkinAs("x".repeat(80), edited, null, [])).toMatchObject({ name: "x".repeat(80) });
  });

  it("replaces in place the skin the edit started from, whatever the letter case", () => {
    const skins = [own("Uno"), own("Clase"), own("Tres")];
    const result = saveSkinAs("CLASE", edited, "clase", skins) as { skins: Skin[] };
    expect(result.skins.map((skin) => skin.name)).toEqual(["Uno", "CLASE", "Tres"]);
    expect(result.skins[1]!.colors.accent).toBe("#ff0000");
  });

  it("changes nothing when storage refuses", () => {
    refuseWrites();
    const skins = [own("Clase")];
    expect(saveSkinAs("Nuevo", edited, null, skins)).toEqual({
      error: "No se pudo guardar: el almacenamiento de esta computadora está lleno.",
    });
    expect(skins.map((skin) => skin.name)).toEqual(["Clase"]);
  });
});

describe("deleteSkin", () => {
  it("removes the skin found by identity and stores the rest", () => {
    const skins = [own("Uno"), own("Dos")];
    expect(deleteSkin(skins[0]!, skins)).toEqual({ skins: [skins[1]], name: "Uno" });
    expect(loadUserSkins().map((skin) => skin.name)).toEqual(["Dos"]);
  });

  it("does nothing for a skin not in the list, even one with the same name", () => {
    const skins = [own("Uno")];
    expect(deleteSkin(own("Uno"), skins)).toBeNull();
    expect(localStorage.getItem(userSkinsStorageKey)).toBeNull();
  });

  it("answers the storage failure and keeps the list", () => {
    refuseWrites();
    const skins = [own("Uno")];
    expect(deleteSkin(skins[0]!, skins)).toEqual({
      error: "No se pudo borrar: el almacenamiento de esta computadora no responde.",
    });
    expect(skins).toHaveLength(1);
  });
});
