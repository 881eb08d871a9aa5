import { describe, expect, it } from "vitest";
import { isImageClipboardText } from "./imageClipboardText";

describe("the text beside a pasted image", () => {
  // [text, the image is pasted]
  const cases: [string, boolean][] = [
    ["", true],
    ["   \n", true],
    ["https://example.org/foto.png", true],
    ["  file:///home/ana/foto.png  ", true],
    ["blob:https://example.org/0b1c", true],
    ["DATA:IMAGE/PNG;base64,iVBOR", true],
    ["data:text/plain,hola", false],
    ["ftp://example.org/foto.png", false],
    ["Mirá esta foto", false],
    ["https://example.org/a.png https://example.org/b.png", false],
    ["foto.png", false],
  ];
  it.each(cases)("%j: %s", (text, expected) => {
    expect(isImageClipboardText(text)).toBe(expected);
  });
});
