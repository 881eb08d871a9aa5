// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { prepareImageBytes, sniffImageExtension } from "./imageBytes";

const bytes = (...parts: (number[] | string)[]) =>
  new Uint8Array(parts.flatMap((part) => (typeof part === "string" ? [...part].map((c) => c.charCodeAt(0)) : part)));

describe("sniffing image bytes", () => {
  // [name, bytes, declared type, file name, extension]
  const cases: [string, Uint8Array, string, string, string | undefined][] = [
    ["PNG", bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), "", "x", "png"],
    ["a JPEG claiming to be PNG", bytes([0xff, 0xd8, 0xff, 0xe0]), "image/png", "captura.png", "jpg"],
    ["GIF89a", bytes("GIF89a"), "", "x", "gif"],
    ["WebP", bytes("RIFF", [1, 2, 3, 4], "WEBPVP8 "), "", "x", "webp"],
    ["BMP", bytes("BM", [0, 0]), "", "x", "bmp"],
    ["TIFF, big-endian", bytes([0x4d, 0x4d, 0x00, 0x2a]), "", "x", "tiff"],
    ["ICO", bytes([0, 0, 1, 0, 1, 0]), "", "x", "ico"],
    ["AVIF by its brand", bytes([0, 0, 0, 0x1c], "ftypavif"), "", "x", "avif"],
    ["HEIC by the brand hevx", bytes([0, 0, 0, 0x18], "ftyphevx"), "", "x", "heic"],
    ["HEIF by the brand mif1", bytes([0, 0, 0, 0x18], "ftypmif1"), "", "x", "heif"],
    ["an unknown brand falls back on the declared type", bytes([0, 0, 0, 0x18], "ftypisom"), "image/heic", "x", "heic"],
    ["unknown bytes of a declared SVG", bytes("<svg"), "image/svg+xml", "x", "svg"],
    ["unknown bytes named by their file", bytes("<svg"), "", "dibujo.SVG", "svg"],
    ["nothing that tells", bytes([1, 2, 3]), "application/octet-stream", "x", undefined],
  ];
  it.each(cases)("%s", (_name, data, type, name, extension) => {
    expect(sniffImageExtension(data, { name, type })).toBe(extension);
  });
});

describe("preparing a pasted image", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("keeps the bytes of a recognised format as they are", async () => {
    const jpeg = bytes([0xff, 0xd8, 0xff, 0xe1, 9, 9]);
    const prepared = await prepareImageBytes(new File([jpeg], "captura.png", { type: "image/png" }));
    expect(prepared).toEqual({ bytes: jpeg, extension: "jpg" });
  });

  it("re-encodes anything else the web view decodes as PNG, and releases the bitmap", async () => {
    const close = vi.fn();
    vi.stubGlobal("createImageBitmap", async () => ({ width: 3, height: 2, close }));
    const png = bytes([0x89, 0x50, 0x4e, 0x47]);
    const drawn: unknown[] = [];
    const getContext = vi
      .spyOn(HTMLCanvasElement.prototype, "getContext")
      .mockReturnValue({ drawImage: (...args: unknown[]) => drawn.push(args) } as never);
    const toBlob = vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation(function (
      this: HTMLCanvasElement,
      done,
    ) {
      drawn.push([this.width, this.height]);
      done(new Blob([png]));
    });
    try {
      const prepared = await prepareImageBytes(new File([bytes("raro")], "x", { type: "image/x-raro" }));
      expect(prepared).toEqual({ bytes: png, extension: "png" });
      expect(drawn.at(-1)).toEqual([3, 2]);
      expect(close).toHaveBeenCalledOnce();
    } finally {
      getContext.mockRestore();
      toBlob.mockRestore();
    }
  });

  it("fails with its sentence when the canvas cannot encode, still releasing the bitmap", async () => {
    const close = vi.fn();
    vi.stubGlobal("createImageBitmap", async () => ({ width: 1, height: 1, close }));
    const getContext = vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    try {
      await expect(prepareImageBytes(new File([bytes("raro")], "x", { type: "image/x-raro" }))).rejects.toThrow(
        "No se pudo preparar la imagen",
      );
      expect(close).toHaveBeenCalledOnce();
    } finally {
      getContext.mockRestore();
    }
  });
});
