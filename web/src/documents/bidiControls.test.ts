import { describe, expect, it } from "vitest";
import { showBidiControls } from "./bidiControls";

describe("showBidiControls", () => {
  it.each([
    // An override at the start: stored "‮gpj.exe" would draw as "exe.jpg".
    ["\u202Egpj.exe", "[U+202E]gpj.exe"],
    ["a\u202Db\u202Cc", "a[U+202D]b[U+202C]c"],
    ["\u202A\u202B", "[U+202A][U+202B]"],
    // Isolates and marks.
    ["\u2066x\u2069 \u2067y\u2069 \u2068z\u2069", "[U+2066]x[U+2069] [U+2067]y[U+2069] [U+2068]z[U+2069]"],
    ["clase\u200E\u200F\u061C", "clase[U+200E][U+200F][U+061C]"],
    // Right-to-left letters need no control and stay as they are, as do other invisible characters.
    ["שלום.md", "שלום.md"],
    ["مرحبا", "مرحبا"],
    ["a\u200Bb\u00ADc", "a\u200Bb\u00ADc"],
    ["Clase de canción 😀", "Clase de canción 😀"],
    ["", ""],
  ])("shows %j as %j", (name, shown) => {
    expect(showBidiControls(name)).toBe(shown);
  });
});
