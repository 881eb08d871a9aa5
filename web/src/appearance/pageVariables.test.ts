// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { loadAppearance, type AppearanceSettings } from "./appearanceSettings";
import { builtInSkins } from "./builtInSkins";
import { colorKeys, colorVariables } from "./colorKeys";
import { darkPalette, lightPalette } from "./palettes";
import { applyAppearance, appearanceCssVariables, avatarSteps, whiteHoverClass } from "./pageVariables";

const settings = (changes: Partial<AppearanceSettings> = {}): AppearanceSettings => ({
  ...loadAppearance(),
  ...changes,
});
const skinColours = (name: string) => builtInSkins.find((skin) => skin.name === name)!.colors;

afterEach(() => {
  document.documentElement.removeAttribute("style");
  document.documentElement.className = "";
});

describe("appearanceCssVariables", () => {
  it("writes the defaults as the page reads them", () => {
    const variables = appearanceCssVariables(settings());
    expect(variables).toMatchObject({
      "--editor-font": '"Menlo", ui-monospace, Menlo, Consolas, monospace',
      "--editor-font-size": "15px",
      "--editor-line-height": "1.7",
      "--context-menu-fg": "#faf8ed",
      "--context-menu-alpha": "58%",
      "--context-menu-alpha-hover": "76%",
      "--glass": "rgba(13, 13, 13, 0.75)",
      "--glass-strong": "rgba(22, 22, 24, 0.93)",
      "--open-note-fg": "#ececec",
      "--heading-1-scale": "1",
      "--bg": "#0d0d0d",
      "--open-note": "#3f6e5f",
      "--code-fg": "#e6b673",
      "--ok": "#10a37f",
    });
    // Three of type, three of the context menu, two of glass, three readable colours, five
    // heading scales and the 33 colours.
    expect(Object.keys(variables)).toHaveLength(49);
    for (const key of colorKeys) expect(variables[colorVariables[key]]).toBe(darkPalette[key]);
  });

  it.each([
    [
      [120, 80, 200, 105, 115],
      ["1.2", "0.8", "2", "1.05", "1.15"],
    ],
    [
      [100, 125, 150, 175, 195],
      ["1", "1.25", "1.5", "1.75", "1.95"],
    ],
  ])("writes the heading scales %j as %j", (scales, expected) => {
    const variables = appearanceCssVariables(settings({ headingScales: scales }));
    expect([1, 2, 3, 4, 5].map((level) => variables[`--heading-${level}-scale`])).toEqual(expected);
  });

  it.each([
    [18, 1.75, "18px", "1.75"],
    [11, 1.3, "11px", "1.3"],
    [24, 2.2, "24px", "2.2"],
  ])("writes size %d and line height %d as %s and %s", (fontSize, lineHeight, size, height) => {
    const variables = appearanceCssVariables(settings({ fontSize, lineHeight }));
    expect([variables["--editor-font-size"], variables["--editor-line-height"]]).toEqual([size, height]);
  });

  it("switches the context menu's text and opacity by brightness", () => {
    const light = appearanceCssVariables(settings({ colors: { ...lightPalette, contextMenu: "#f2e6ad" } }));
    expect([light["--context-menu-fg"], light["--context-menu-alpha"], light["--context-menu-alpha-hover"]]).toEqual([
      "#28261e",
      "84%",
      "94%",
    ]);
    // Brightness of the background exactly at 140 counts as dark; just above as light.
    const at140 = appearanceCssVariables(settings({ colors: { ...darkPalette, background: "#8c8c8c" } }));
    const above = appearanceCssVariables(settings({ colors: { ...darkPalette, background: "#8d8d8d" } }));
    expect([at140["--context-menu-alpha"], above["--context-menu-alpha"]]).toEqual(["58%", "84%"]);
  });

  it("keeps the open note's text, icon and avatar initials readable", () => {
    const unreadable = {
      ...darkPalette,
      openNote: "#e0e0e0",
      text: "#ffffff",
      accentSecondary: "#f0f0f0",
      onAccent: "#10a37f",
    };
    const variables = appearanceCssVariables(settings({ colors: unreadable }));
    expect([variables["--open-note-fg"], variables["--open-note-icon"], variables["--avatar-fg"]]).toEqual([
      "#000000",
      "#000000",
      "#000000",
    ]);
    const solarized = appearanceCssVariables(settings({ colors: skinColours("Solarized claro") }));
    expect(solarized["--open-note-fg"]).toBe(skinColours("Solarized claro").text);
  });

  it("blends the avatar backgrounds over nine steps from a quarter to three quarters", () => {
    expect(avatarSteps).toEqual([0.25, 0.3125, 0.375, 0.4375, 0.5, 0.5625, 0.625, 0.6875, 0.75]);
  });
});

describe("applyAppearance", () => {
  it("writes every variable with the font and colours in force, sets the hover class and raises the event", () => {
    const root = document.documentElement;
    const changed = vi.fn(() => {
      // Everything is written before listeners run.
      expect(root.style.getPropertyValue("--bg")).toBe(skinColours("Nord").background);
    });
    const stop = onPageEvent(pageEvent.appearanceChanged, changed);
    applyAppearance(settings(), "Monaco", skinColours("Nord"));
    stop();
    expect(changed).toHaveBeenCalledTimes(1);
    const event = (changed.mock.calls[0] as unknown as [CustomEvent])[0];
    // An event without detail, as every page event that carries nothing.
    expect(event.detail).toBeNull();
    const expected = appearanceCssVariables(settings({ font: "Monaco", colors: skinColours("Nord") }));
    for (const [name, value] of Object.entries(expected))
      expect([name, root.style.getPropertyValue(name)]).toEqual([name, value]);
    expect(root.classList.contains(whiteHoverClass)).toBe(true);
  });

  it("overwrites variables, leaves others alone, and removes the hover class when off", () => {
    const root = document.documentElement;
    root.style.setProperty("--sidebar-w", "240px");
    root.classList.add(whiteHoverClass, "sidebar-open");
    applyAppearance(settings(), "Menlo", darkPalette);
    applyAppearance(settings({ whiteOnHover: false }), "Menlo", lightPalette);
    expect(root.style.getPropertyValue("--bg")).toBe(lightPalette.background);
    expect(root.style.getPropertyValue("--sidebar-w")).toBe("240px");
    expect([...root.classList]).toEqual(["sidebar-open"]);
  });

  it("writes on another element when given one, raising the event all the same", () => {
    const element = document.createElement("div");
    const changed = vi.fn();
    const stop = onPageEvent(pageEvent.appearanceChanged, changed);
    applyAppearance(settings({ fontSize: 20 }), "Menlo", darkPalette, element);
    stop();
    expect(element.style.getPropertyValue("--editor-font-size")).toBe("20px");
    expect(document.documentElement.style.getPropertyValue("--editor-font-size")).toBe("");
    expect(changed).toHaveBeenCalledTimes(1);
  });
});
