// The note text of a drawn image at a chosen width: the plain Markdown image at its natural
// width when nothing else needs saying, otherwise the sized image tag with its empty comment.
import { destinationSuffix, relativeLinkPath } from "../../documents/noteLinks";
import { imageTagTail } from "../../documents/linkScanner";

/** What a drawn image knows of itself. */
export interface ImageReference {
  /** Path of the note. */
  note: string;
  /** Absolute path of the image file. */
  path: string;
  /** Media type by the file's extension. */
  type: string;
  /** The image's exact note text, on one line. */
  source: string;
  /** The destination decoded: angle brackets removed, escapes and references resolved. */
  destination: string;
  /** From a sized image tag. */
  width?: number;
  /** Decoded alternative text; "" when there is none. */
  alt: string;
  /** Decoded title, when there is one. */
  title?: string;
}

// Attribute values of the tag: the characters that could end or escape them become decimal
// references, which the link scanner's decoding turns back.
function attributeText(value: string): string {
  return value.replace(/[&<>"\\]/g, (char) => `&#${char.charCodeAt(0)};`);
}

/** The note text for the image at width `width`. */
export function imageMarkup(reference: ImageReference, width: number, naturalWidth: number): string {
  if (width === naturalWidth && reference.alt === "" && reference.title === undefined) {
    return `![](${relativeLinkPath(reference.note, reference.path)}${destinationSuffix(reference.destination)})`;
  }
  let tag = `<img src="${attributeText(reference.destination)}" width="${width}"`;
  if (reference.alt !== "") tag += ` alt="${attributeText(reference.alt)}"`;
  if (reference.title !== undefined) tag += ` title="${attributeText(reference.title)}"`;
  return `${tag}>${imageTagTail}`;
}
