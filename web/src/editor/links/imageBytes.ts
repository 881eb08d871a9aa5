// The bytes a pasted image is written with. Formats that the first bytes give away are kept as
// they came, whatever media type the clipboard claims; anything else that the web view can decode
// is drawn onto a canvas and written as PNG.
import { extensionOfMediaType, mediaTypeOfName, type NamedFile } from "./imageMediaTypes";

/** An image ready to be written: its bytes and the extension (without dot) they call for. */
export interface PreparedImage {
  bytes: Uint8Array;
  extension: string;
}

/** A clipboard or picked file: its name, declared type and contents. */
export type ImageSource = Blob & { readonly name: string };

const ascii = (bytes: Uint8Array, from: number, text: string): boolean =>
  text.length + from <= bytes.length && [...text].every((char, i) => bytes[from + i] === char.charCodeAt(0));

const startsWith = (bytes: Uint8Array, signature: readonly number[]): boolean =>
  signature.length <= bytes.length && signature.every((byte, i) => bytes[i] === byte);

const brands: Readonly<Record<string, string>> = {
  avif: "avif",
  avis: "avif",
  heic: "heic",
  heix: "heic",
  hevc: "heic",
  hevx: "heic",
  mif1: "heif",
  msf1: "heif",
};

/**
 * The extension the first 32 bytes show, else the one of the declared media type, else the
 * one of the name's media type; undefined when none tells.
 */
export function sniffImageExtension(bytes: Uint8Array, file: NamedFile): string | undefined {
  const head = bytes.subarray(0, 32);
  if (startsWith(head, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])) return "png";
  if (startsWith(head, [0xff, 0xd8, 0xff])) return "jpg";
  if (ascii(head, 0, "GIF87a") || ascii(head, 0, "GIF89a")) return "gif";
  if (ascii(head, 0, "RIFF") && ascii(head, 8, "WEBP")) return "webp";
  if (ascii(head, 0, "BM")) return "bmp";
  if (startsWith(head, [0x49, 0x49, 0x2a, 0x00]) || startsWith(head, [0x4d, 0x4d, 0x00, 0x2a])) return "tiff";
  if (startsWith(head, [0x00, 0x00, 0x01, 0x00])) return "ico";
  if (ascii(head, 4, "ftyp") && head.length >= 12) {
    const brand = String.fromCharCode(...head.subarray(8, 12));
    if (Object.hasOwn(brands, brand)) return brands[brand];
  }
  const byName = mediaTypeOfName(file.name);
  return extensionOfMediaType(file.type) ?? (byName === undefined ? undefined : extensionOfMediaType(byName));
}

const notPrepared = "No se pudo preparar la imagen";

// The web view decodes the image; the canvas encodes it as PNG at its own size.
async function reencodeAsPng(file: Blob): Promise<Uint8Array> {
  const bitmap = await createImageBitmap(file);
  try {
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext("2d");
    if (!context) throw new Error(notPrepared);
    context.drawImage(bitmap, 0, 0);
    const png = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
    if (!png) throw new Error(notPrepared);
    return new Uint8Array(await png.arrayBuffer());
  } finally {
    bitmap.close();
  }
}

/** The whole file with the extension its bytes show, or re-encoded as PNG when they show none. */
export async function prepareImageBytes(file: ImageSource): Promise<PreparedImage> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const extension = sniffImageExtension(bytes, file);
  if (extension !== undefined) return { bytes, extension };
  return { bytes: await reencodeAsPng(file), extension: "png" };
}
