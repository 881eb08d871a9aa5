import { describe, expect, it } from "vitest";
import { extensionOfMediaType, isImageFile, mediaTypeOfName } from "./imageMediaTypes";

describe("image media types", () => {
  it("reads a name's extension in any letter case", () => {
    expect(
      ["a.PNG", "b.jpeg", "c.Tif", "d.svg", "e.ico", "f.pdf", "sin-punto", "x.png.txt"].map(mediaTypeOfName),
    ).toEqual([
      "image/png",
      "image/jpeg",
      "image/tiff",
      "image/svg+xml",
      "image/x-icon",
      undefined,
      undefined,
      undefined,
    ]);
  });

  it("answers the first extension of a media type, and the two extra names", () => {
    expect(
      [
        "image/jpeg",
        "image/tiff",
        "IMAGE/PNG",
        "image/jpg",
        "image/vnd.microsoft.icon",
        "image/x-icon",
        "text/plain",
      ].map(extensionOfMediaType),
    ).toEqual(["jpg", "tiff", "png", "jpg", "ico", "ico", undefined]);
  });

  // [name, media type, is an image]
  const files: [string, string, boolean][] = [
    ["captura.bin", "image/png", true],
    ["informe.png", "application/pdf", false],
    ["Imagen", "", true],
    ["foto.heic", "", true],
    ["notas.txt", "", false],
  ];
  it.each(files)("%s of type %j is an image: %s", (name, type, expected) => {
    expect(isImageFile({ name, type })).toBe(expected);
  });
});
