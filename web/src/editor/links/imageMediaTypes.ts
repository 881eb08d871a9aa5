// Which files are images, by media type and by file name. The reverse table answers the extension
// a pasted image is written with when its bytes did not say.

const mediaTypes: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  avif: "image/avif",
  bmp: "image/bmp",
  tiff: "image/tiff",
  tif: "image/tiff",
  heic: "image/heic",
  heif: "image/heif",
  svg: "image/svg+xml",
  ico: "image/x-icon",
};

// For each media type the extension listed first above, plus two names other programs use.
const extensions: ReadonlyMap<string, string> = (() => {
  const reverse = new Map<string, string>();
  for (const [extension, type] of Object.entries(mediaTypes)) if (!reverse.has(type)) reverse.set(type, extension);
  reverse.set("image/jpg", "jpg");
  reverse.set("image/vnd.microsoft.icon", "ico");
  return reverse;
})();

/**
 * The media type of a file name by its extension (the letters and digits after its last dot,
 * in any letter case), or undefined when the table has none.
 */
export function mediaTypeOfName(name: string): string | undefined {
  const dot = name.lastIndexOf(".");
  if (dot < 0) return undefined;
  const extension = /^[\p{L}\p{N}]*/u.exec(name.slice(dot + 1))![0].toLowerCase();
  return Object.hasOwn(mediaTypes, extension) ? mediaTypes[extension] : undefined;
}

/** The extension an image of the media type is written with, or undefined. */
export function extensionOfMediaType(type: string): string | undefined {
  return extensions.get(type.trim().toLowerCase());
}

/** What a pasted or picked file tells of itself. */
export interface NamedFile {
  name: string;
  type: string;
}

/**
 * Whether a file is an image: its media type says so, or it has none and its name has no
 * extension or one of the table.
 */
export function isImageFile(file: NamedFile): boolean {
  if (file.type !== "") return file.type.toLowerCase().startsWith("image/");
  return !file.name.includes(".") || mediaTypeOfName(file.name) !== undefined;
}
