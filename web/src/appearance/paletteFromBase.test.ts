import { describe, expect, it } from "vitest";
import { colorKeys } from "./colorKeys";
import { paletteFromBase } from "./paletteFromBase";
import { openNoteColor } from "./palettes";

const dracula = { background: "#282a36", text: "#f8f8f2", accent: "#bd93f9" };
const paper = { background: "#fdf6e3", text: "#586e75", accent: "#268bd2" };

describe("paletteFromBase", () => {
  it("derives the secondary background unless the base sets it", () => {
    expect(paletteFromBase("dark", dracula).backgroundSecondary).toBe("#31333e");
    expect(paletteFromBase("dark", { ...dracula, backgroundSecondary: "#21222c" }).backgroundSecondary).toBe("#21222c");
  });

  it("gives every key a colour, keeping the three base colours", () => {
    for (const mode of ["dark", "light"] as const) {
      const palette = paletteFromBase(mode, dracula);
      expect(Object.keys(palette).sort()).toEqual([...colorKeys].sort());
      expect([palette.background, palette.text, palette.accent]).toEqual(["#282a36", "#f8f8f2", "#bd93f9"]);
      expect(palette.contextMenu).toBe("#1f9d63");
      for (const key of colorKeys) expect(palette[key]).toMatch(/^#[0-9a-f]{6}$/);
    }
  });

  it.each([
    // key, mode, base additions, expected (a key of the base or a fixed colour)
    ["success", "dark", {}, "accent"],
    ["success", "dark", { success: "#50fa7b" }, "#50fa7b"],
    ["heading1", "dark", {}, "accent"],
    ["heading2", "dark", { success: "#50fa7b" }, "#50fa7b"],
    ["heading3", "dark", { code: "#f1fa8c" }, "#f1fa8c"],
    ["heading3", "dark", {}, "accent"],
    ["heading4", "dark", { accentSecondary: "#ff79c6" }, "#ff79c6"],
    ["heading4", "dark", {}, "accent"],
    ["heading5", "dark", { danger: "#ff5555" }, "#ff5555"],
    ["heading5", "dark", {}, "accent"],
    ["code", "dark", {}, "accent"],
    ["pillCollapsedMark", "dark", { heading1: "#8be9fd" }, "#8be9fd"],
    ["pillCollapsedMark", "dark", {}, "accent"],
    ["danger", "dark", {}, "#ff6b6b"],
    ["danger", "light", {}, "#b43838"],
    ["onAccent", "dark", {}, "background"],
    ["onAccent", "light", {}, "#ffffff"],
    ["checkboxBackground", "light", {}, "#ffffff"],
  ] as const)("%s in %s with %j is %s", (key, mode, more, expected) => {
    const base = { ...(mode === "dark" ? dracula : paper), ...more };
    const value = expected.startsWith("#") ? expected : base[expected as "accent" | "background"];
    expect(paletteFromBase(mode, base)[key]).toBe(value);
  });

  it("keeps every colour the base gives, over the derived ones", () => {
    const base = { ...paper, border: "#d1d9e0", selection: "#b6e3ff", pillComplete: "#c9d6ee", onAccent: "#fdf6e3" };
    const palette = paletteFromBase("light", base);
    for (const [key, colour] of Object.entries(base)) expect(palette[key as keyof typeof base]).toBe(colour);
  });

  it("derives the open note from the finished palette unless the base gives one", () => {
    const palette = paletteFromBase("dark", { ...dracula, backgroundSecondary: "#21222c" });
    expect(palette.openNote).toBe(openNoteColor("#21222c", "#bd93f9"));
    expect(paletteFromBase("dark", { ...dracula, openNote: "#123456" }).openNote).toBe("#123456");
  });
});
