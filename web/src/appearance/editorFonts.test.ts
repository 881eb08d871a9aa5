import { afterEach, describe, expect, it } from "vitest";
import {
  __test,
  availableFonts,
  editorFonts,
  fontRendersWith,
  fontStack,
  isFontAvailable,
  type TextMeasurer,
} from "./editorFonts";

// A canvas context that measures like a browser with these fonts installed: the first family of
// the font text that is installed (or a generic family) decides the width.
function measurerWith(installed: Record<string, number>): TextMeasurer & { fonts: string[] } {
  const generic: Record<string, number> = { monospace: 600, serif: 500, "sans-serif": 520 };
  const fonts: string[] = [];
  return {
    fonts,
    font: "",
    measureText(text: string) {
      fonts.push(this.font);
      const families = this.font
        .replace(/^72px /, "")
        .split(", ")
        .map((family) => family.replace(/^"(.*)"$/, "$1"));
      const family = families.find((name) => name in installed || name in generic)!;
      return { width: (installed[family] ?? generic[family]!) * (text.length / 23) };
    },
  };
}

afterEach(() => __test.useMeasurer(undefined));

describe("fontRendersWith", () => {
  it("measures the test text at 72 px, alone and with the quoted font, in each generic family", () => {
    const context = measurerWith({});
    expect(fontRendersWith(context, 'Odd "Name"')).toBe(false);
    expect(context.fonts).toEqual([
      "72px monospace",
      '72px "Odd \\"Name\\"", monospace',
      "72px serif",
      '72px "Odd \\"Name\\"", serif',
      "72px sans-serif",
      '72px "Odd \\"Name\\"", sans-serif',
    ]);
  });

  it("finds a font whose width differs from a generic family's in any of them", () => {
    expect(fontRendersWith(measurerWith({ Monaco: 610 }), "Monaco")).toBe(true);
    // As wide as the monospace fallback, but not as the serif one: still found.
    expect(fontRendersWith(measurerWith({ Monaco: 600 }), "Monaco")).toBe(true);
  });
});

describe("isFontAvailable", () => {
  it("answers true when there is no 2D context or measuring fails", () => {
    __test.useMeasurer(null);
    expect(isFontAvailable("Nope")).toBe(true);
    __test.useMeasurer({
      font: "",
      measureText: () => {
        throw new Error("no fonts");
      },
    });
    expect(isFontAvailable("Nope")).toBe(true);
  });

  it("tells installed fonts from missing ones", () => {
    __test.useMeasurer(measurerWith({ Courier: 601 }));
    expect(isFontAvailable("Courier")).toBe(true);
    expect(isFontAvailable("Menlo")).toBe(false);
  });
});

describe("availableFonts", () => {
  const only =
    (...found: string[]) =>
    (font: string) =>
      found.includes(font);

  it.each([
    // found on this computer, font in force, offered
    [["Consolas", "Courier"], "Courier", ["Courier", "Consolas"]],
    [["Consolas"], "Menlo", ["Menlo", "Consolas"]],
    [["Consolas"], "Fira Code", ["Fira Code", "Consolas"]],
    [["Consolas"], "", ["Consolas"]],
    // Nothing of the list found (as on most Linux systems): the font in force alone.
    [[], "Menlo", ["Menlo"]],
    [[], null, [...editorFonts]],
  ])("with %j found and %j in force offers %j", (found, current, expected) => {
    expect(availableFonts(current, only(...found))).toEqual(expected);
  });
});

describe("fontStack", () => {
  it.each([
    ["Menlo", '"Menlo", ui-monospace, Menlo, Consolas, monospace'],
    ["SF Mono", '"SF Mono", ui-monospace, Menlo, Consolas, monospace'],
    ['My "Mono"\\', '"My \\"Mono\\"\\\\", ui-monospace, Menlo, Consolas, monospace'],
  ])("of %s is %s", (font, expected) => {
    expect(fontStack(font)).toBe(expected);
  });

  it("keeps the chosen font first even where it is missing, and leaves out the missing fallbacks", () => {
    expect(fontStack("Menlo", new Set(["Menlo", "ui-monospace", "Consolas"]))).toBe('"Menlo", monospace');
  });
});
