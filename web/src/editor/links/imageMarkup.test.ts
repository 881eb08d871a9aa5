import { describe, expect, it } from "vitest";
import { imageMarkup, type ImageReference } from "./imageMarkup";

const reference = (extra: Partial<ImageReference> = {}): ImageReference => ({
  note: "/home/ana/Notas/Plan.md",
  path: "/home/ana/Notas/Plan_files/imagen 1.png",
  type: "image/png",
  source: "![](Plan_files/imagen%201.png)",
  destination: "Plan_files/imagen%201.png",
  alt: "",
  ...extra,
});

describe("the note text of a resized image", () => {
  // [case, reference, width, natural width, markup]
  const cases: [string, ImageReference, number, number, string][] = [
    [
      "half the natural width gives the tag with its empty comment",
      reference(),
      320,
      640,
      '<img src="Plan_files/imagen%201.png" width="320"><!---->',
    ],
    [
      "the natural width without alt or title gives the plain image, path computed anew",
      reference({ width: 320 }),
      640,
      640,
      "![](Plan_files/imagen%201.png)",
    ],
    [
      "the fragment of the destination goes along",
      reference({ destination: "Plan_files/imagen%201.png#a b" }),
      640,
      640,
      "![](Plan_files/imagen%201.png#a%20b)",
    ],
    [
      "an alternative text keeps the tag at the natural width",
      reference({ alt: "Mapa" }),
      640,
      640,
      '<img src="Plan_files/imagen%201.png" width="640" alt="Mapa"><!---->',
    ],
    [
      "a title is written after the alternative text",
      reference({ title: "Río" }),
      100,
      640,
      '<img src="Plan_files/imagen%201.png" width="100" title="Río"><!---->',
    ],
    [
      "quotes, ampersands, angle brackets and backslashes become decimal references",
      reference({ alt: 'Dijo "sí" & <no> \\', destination: "a&b.png" }),
      50,
      640,
      '<img src="a&#38;b.png" width="50" alt="Dijo &#34;sí&#34; &#38; &#60;no&#62; &#92;"><!---->',
    ],
  ];
  it.each(cases)("%s", (_name, ref, width, natural, markup) => {
    expect(imageMarkup(ref, width, natural)).toBe(markup);
  });
});
