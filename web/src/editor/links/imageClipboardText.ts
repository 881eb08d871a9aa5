// The plain text that comes with a pasted image decides whether the image is pasted: an image
// copied with its own address (or with nothing) is, an image copied along with prose is not.

const imageDataAddress = /^data:image\/[^,]+,/i;
const addressSchemes = new Set(["http:", "https:", "file:", "blob:"]);

/** Whether the clipboard's plain text lets the image beside it be pasted. */
export function isImageClipboardText(text: string): boolean {
  const trimmed = text.trim();
  if (trimmed === "") return true;
  if (/\s/.test(trimmed)) return false;
  if (imageDataAddress.test(trimmed)) return true;
  try {
    return addressSchemes.has(new URL(trimmed).protocol);
  } catch {
    return false;
  }
}
