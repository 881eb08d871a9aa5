import { describe, expect, it } from "vitest";
import { builtInSkins, isBuiltInSkinName } from "./builtInSkins";
import { colorKeys } from "./colorKeys";
import { darkPalette, lightPalette, openNoteColor } from "./palettes";

// For each derived skin, its mode and the colours it must keep as given.
const given: Record<string, { mode: "dark" | "light"; colours: Record<string, string> }> = {
  Dracula: {
    mode: "dark",
    colours: {
      background: "#282a36",
      text: "#f8f8f2",
      accent: "#bd93f9",
      accentSecondary: "#ff79c6",
      code: "#f1fa8c",
      success: "#50fa7b",
      danger: "#ff5555",
      textSecondary: "#c6c8d8",
      textFaint: "#7c86b4",
      heading1: "#bd93f9",
      heading2: "#ff79c6",
      heading3: "#8be9fd",
      heading4: "#50fa7b",
      heading5: "#ffb86c",
      selection: "#44475a",
      backgroundSecondary: "#21222c",
      panel: "#343746",
    },
  },
  Nord: {
    mode: "dark",
    colours: {
      background: "#2e3440",
      text: "#eceff4",
      accent: "#88c0d0",
      accentSecondary: "#81a1c1",
      code: "#ebcb8b",
      success: "#a3be8c",
      danger: "#bf616a",
      textSecondary: "#d8dee9",
      textFaint: "#7b88a1",
      heading1: "#88c0d0",
      heading2: "#a3be8c",
      heading3: "#ebcb8b",
      heading4: "#b48ead",
      heading5: "#d08770",
      backgroundSecondary: "#3b4252",
      panel: "#3b4252",
      border: "#434c5e",
      borderStrong: "#4c566a",
      selection: "#434c5e",
    },
  },
  "One Dark": {
    mode: "dark",
    colours: {
      background: "#282c34",
      text: "#abb2bf",
      accent: "#61afef",
      accentSecondary: "#c678dd",
      code: "#e5c07b",
      success: "#98c379",
      danger: "#e06c75",
      textSecondary: "#9da5b4",
      textFaint: "#636d83",
      heading1: "#e06c75",
      heading2: "#98c379",
      heading3: "#e5c07b",
      heading4: "#61afef",
      heading5: "#c678dd",
      backgroundSecondary: "#21252b",
      panel: "#2c313a",
      selection: "#3e4451",
    },
  },
  Monokai: {
    mode: "dark",
    colours: {
      background: "#272822",
      text: "#f8f8f2",
      accent: "#a6e22e",
      accentSecondary: "#66d9ef",
      code: "#e6db74",
      success: "#a6e22e",
      danger: "#f92672",
      textSecondary: "#cfcfc2",
      textFaint: "#8f8a73",
      heading1: "#66d9ef",
      heading2: "#a6e22e",
      heading3: "#e6db74",
      heading4: "#ae81ff",
      heading5: "#f92672",
      backgroundSecondary: "#1e1f1c",
      panel: "#3e3d32",
      selection: "#49483e",
    },
  },
  "Solarized oscuro": {
    mode: "dark",
    colours: {
      background: "#002b36",
      text: "#93a1a1",
      accent: "#268bd2",
      accentSecondary: "#2aa198",
      code: "#b58900",
      success: "#859900",
      danger: "#dc322f",
      textSecondary: "#839496",
      textFaint: "#62777d",
      heading1: "#268bd2",
      heading2: "#859900",
      heading3: "#b58900",
      heading4: "#6c71c4",
      heading5: "#d33682",
      backgroundSecondary: "#073642",
      panel: "#073642",
      onAccent: "#fdf6e3",
    },
  },
  "Solarized claro": {
    mode: "light",
    colours: {
      background: "#fdf6e3",
      text: "#586e75",
      accent: "#268bd2",
      accentSecondary: "#2aa198",
      code: "#b58900",
      success: "#859900",
      danger: "#dc322f",
      textSecondary: "#657b83",
      textFaint: "#839496",
      heading1: "#268bd2",
      heading2: "#859900",
      heading3: "#b58900",
      heading4: "#6c71c4",
      heading5: "#d33682",
      backgroundSecondary: "#eee8d5",
      panel: "#fdf6e3",
    },
  },
  Gruvbox: {
    mode: "dark",
    colours: {
      background: "#282828",
      text: "#ebdbb2",
      accent: "#fabd2f",
      accentSecondary: "#fe8019",
      code: "#8ec07c",
      success: "#b8bb26",
      danger: "#fb4934",
      textSecondary: "#bdae93",
      textFaint: "#928374",
      heading1: "#83a598",
      heading2: "#b8bb26",
      heading3: "#fabd2f",
      heading4: "#d3869b",
      heading5: "#fe8019",
      backgroundSecondary: "#32302f",
      panel: "#3c3836",
      selection: "#504945",
    },
  },
  "Tokyo Night": {
    mode: "dark",
    colours: {
      background: "#1a1b26",
      text: "#c0caf5",
      accent: "#7aa2f7",
      accentSecondary: "#bb9af7",
      code: "#e0af68",
      success: "#9ece6a",
      danger: "#f7768e",
      textSecondary: "#a9b1d6",
      textFaint: "#6b7399",
      heading1: "#7aa2f7",
      heading2: "#9ece6a",
      heading3: "#e0af68",
      heading4: "#bb9af7",
      heading5: "#f7768e",
      backgroundSecondary: "#16161e",
      panel: "#24283b",
      selection: "#283457",
    },
  },
  Catppuccin: {
    mode: "dark",
    colours: {
      background: "#1e1e2e",
      text: "#cdd6f4",
      accent: "#cba6f7",
      accentSecondary: "#f5c2e7",
      code: "#fab387",
      success: "#a6e3a1",
      danger: "#f38ba8",
      textSecondary: "#bac2de",
      textFaint: "#7f849c",
      heading1: "#89b4fa",
      heading2: "#a6e3a1",
      heading3: "#f9e2af",
      heading4: "#cba6f7",
      heading5: "#f5c2e7",
      backgroundSecondary: "#181825",
      panel: "#313244",
      selection: "#45475a",
    },
  },
  "GitHub claro": {
    mode: "light",
    colours: {
      background: "#ffffff",
      text: "#1f2328",
      accent: "#0969da",
      accentSecondary: "#8250df",
      code: "#953800",
      success: "#1a7f37",
      danger: "#cf222e",
      textSecondary: "#59636e",
      textFaint: "#818b98",
      heading1: "#0969da",
      heading2: "#1a7f37",
      heading3: "#9a6700",
      heading4: "#8250df",
      heading5: "#bf3989",
      backgroundSecondary: "#f6f8fa",
      panel: "#ffffff",
      border: "#d1d9e0",
      borderStrong: "#afb8c1",
      selection: "#b6e3ff",
    },
  },
  "Pura vida": {
    mode: "light",
    colours: {
      background: "#fbfcfe",
      text: "#14213d",
      accent: "#002b7f",
      accentSecondary: "#ce1126",
      code: "#9c1c2c",
      success: "#1d5fa8",
      danger: "#ce1126",
      textSecondary: "#4a5a78",
      textFaint: "#7d8aa6",
      heading1: "#002b7f",
      heading2: "#ce1126",
      heading3: "#2f5aa8",
      heading4: "#8e2433",
      heading5: "#5b6f95",
      backgroundSecondary: "#eef2f8",
      panel: "#ffffff",
      border: "#d6deea",
      borderStrong: "#aebcd3",
      activeLine: "#f1f4fa",
      selection: "#cdd9f0",
      checkboxChecked: "#002b7f",
      checkboxBorder: "#7d8aa6",
      pillHeader: "#eaf0f9",
      pillBody: "#f7f9fd",
      pillCollapsed: "#e1e8f4",
      pillBorder: "#c3cee0",
      pillComplete: "#c9d6ee",
      pillCollapsedMark: "#ce1126",
    },
  },
};

describe("builtInSkins", () => {
  it("lists the thirteen skins in order, each with a description and built in", () => {
    expect(builtInSkins.map((skin) => skin.name)).toEqual(["Corvela", "Corvela claro", ...Object.keys(given)]);
    for (const skin of builtInSkins) {
      expect(skin.builtIn).toBe(true);
      expect(skin.description).toMatch(/\S/);
      expect(skin.typography).toBeUndefined();
    }
    expect(builtInSkins[0]!.description).toBe("El oscuro de siempre");
    expect(builtInSkins[1]!.description).toBe("Claro y sobrio");
    expect(builtInSkins.find((skin) => skin.name === "Solarized oscuro")!.description).toMatch(/petróleo.*Schoonover/);
  });

  it("makes the first two from the palettes of the tone scale", () => {
    expect(builtInSkins[0]!.colors).toEqual(darkPalette);
    expect(builtInSkins[1]!.colors).toEqual(lightPalette);
  });

  it.each(Object.entries(given))("%s keeps its base colours and derives the rest", (name, { mode, colours }) => {
    const skin = builtInSkins.find((candidate) => candidate.name === name)!;
    for (const [key, colour] of Object.entries(colours))
      expect([key, skin.colors[key as keyof typeof skin.colors]]).toEqual([key, colour]);
    for (const key of colorKeys) expect(skin.colors[key]).toMatch(/^#[0-9a-f]{6}$/);
    expect(skin.colors.contextMenu).toBe("#1f9d63");
    expect(skin.colors.openNote).toBe(openNoteColor(skin.colors.backgroundSecondary, skin.colors.accent));
    if (!("onAccent" in colours)) expect(skin.colors.onAccent).toBe(mode === "dark" ? colours.background : "#ffffff");
  });
});

describe("isBuiltInSkinName", () => {
  it.each([
    ["Nord", true],
    ["  nord ", true],
    ["TOKYO NIGHT", true],
    ["corvela claro", true],
    ["Nord (mío)", false],
    ["Tokyo  Night", false],
    ["", false],
  ])("%j is %s", (name, expected) => {
    expect(isBuiltInSkinName(name)).toBe(expected);
  });
});
