// The whole text of a document, kept for the last document asked about: the store's readers and
// the editor's own checks often ask for the same text in a row, and each reading costs as much
// as the note is long.
import type { Text } from "@codemirror/state";

let last: { doc: Text; text: string } | null = null;

/** `doc.toString()`, read once for the same document object. */
export function docText(doc: Text): string {
  if (last?.doc !== doc) last = { doc, text: doc.toString() };
  return last.text;
}
