import { describe, expect, it } from "vitest";
import { darkPalette } from "./palettes";
import { namingExplanation, paletteSectionId, proposedSkinName, statusLine } from "./stylesModalTexts";

describe("statusLine", () => {
  it.each([
    [{ status: "Viendo: Nord", dirty: true, editingBase: "Nord", chosen: "Nord" }, "Viendo: Nord"],
    [{ status: "", dirty: true, editingBase: "Nord", chosen: "Nord" }, "Cambios sin guardar sobre «Nord»"],
    [{ status: "", dirty: true, editingBase: null, chosen: null }, "Cambios sin guardar"],
    [{ status: "", dirty: false, editingBase: null, chosen: "Gruvbox" }, "Skin: Gruvbox"],
    [{ status: "", dirty: false, editingBase: null, chosen: null }, "Personalizado"],
  ])("%j reads %s", (state, expected) => {
    expect(statusLine(state)).toBe(expected);
  });
});

describe("naming texts", () => {
  const userSkins = [{ name: "Clase", colors: darkPalette, builtIn: false }];

  it.each([
    ["Nord", "Nord (mío)"],
    ["Clase", "Clase"],
    [null, "Mi skin"],
  ])("proposes for %j the name %s", (base, expected) => {
    expect(proposedSkinName(base)).toBe(expected);
  });

  it.each([
    ["Nord", "Tu versión de «Nord» se guarda con otro nombre; el original queda igual."],
    ["Clase", "Poné un nombre nuevo para guardarlo aparte, o dejá el mismo para reemplazarlo."],
    [null, "Poné un nombre para encontrarlo en la lista."],
  ])("explains for %j: %s", (base, expected) => {
    expect(namingExplanation(base, userSkins)).toBe(expected);
  });
});

describe("paletteSectionId", () => {
  it.each([
    ["Editor", "palette-editor"],
    ["Títulos", "palette-títulos"],
    ["Checks y píldoras", "palette-checks-y-píldoras"],
  ] as const)("of %s is %s", (group, expected) => {
    expect(paletteSectionId(group)).toBe(expected);
  });
});
