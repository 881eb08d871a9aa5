import { describe, expect, it } from "vitest";
import { foldStartBefore, foldStartForward, outOfKeptRanges } from "./wrapFoldStart";

describe("the fold start of a wrapped line", () => {
  // A line at offset 100: "- " marker, then text. Its first visual line ends at `end`.
  const text = "- una línea larga que sigue [un enlace](a.md) y más texto";
  const at = (needle: string) => 100 + text.indexOf(needle);
  // [case, end of the first visual line, kept ranges, start]
  const cases: [string, number, { from: number; to: number }[], number | null][] = [
    ["three clusters before the visual end, after skipping blanks on both sides", at("sigue"), [], at(" que")],
    ["no start inside the marker or before the text", at("una") + 2, [], null],
    ["none at the line's end or start", 100 + text.length, [], null],
    ["moved before a link it would split", at("enlace") + 4, [{ from: at("[un"), to: at(" y más") }], at("[un")],
    ["moved before a link whose end it reaches", at(" y más") + 3, [{ from: at("[un"), to: at(" y más") }], at("[un")],
  ];
  it.each(cases)("%s", (_name, end, ranges, expected) => {
    expect(foldStartBefore(text, 100, 102, end, ranges)).toBe(expected);
  });

  it("steps back over grapheme clusters, not code units", () => {
    const emoji = "Texto con 👍🏽👍🏽👍🏽👍🏽 al final";
    const end = emoji.indexOf(" al");
    expect(emoji.slice(0, foldStartBefore(emoji, 0, 0, end, [])!)).toBe("Texto con 👍🏽");
  });

  it("leaves nested kept ranges at the outermost start", () => {
    expect(
      outOfKeptRanges(15, [
        { from: 12, to: 20 },
        { from: 5, to: 12 },
      ]),
    ).toBe(5);
    expect(outOfKeptRanges(12, [{ from: 12, to: 20 }])).toBe(12);
  });

  it("moves forward by the room of the line, to its end when everything fits", () => {
    const line = "uno dos tres cuatro cinco";
    expect(foldStartForward(line, 0, 4, 5, [])).toBe(9);
    expect(foldStartForward(line, 0, 4, 4, [])).toBe(7);
    expect(foldStartForward(line, 0, 4, 40, [])).toBe("end");
    expect(foldStartForward(line, 0, 4, 2, [{ from: 3, to: 7 }])).toBeNull();
  });
});
