// A note's text as the editor holds it. The lines split on the way in are kept beside the
// document: the passes taken when a note opens read them from the array instead of walking the
// document's tree, which costs more than the passes themselves before the code is warm. Only the
// last document made is remembered (those passes follow at once): held weakly per document, the
// lines of every note opened would outlive young-generation collections.
import { Text } from "@codemirror/state";

let last: { doc: Text; lines: readonly string[] } | null = null;

/** A note's text as the editor holds it: lines split at "\n" only. */
export function noteDoc(text: string): Text {
  const lines = text.split("\n");
  const doc = Text.of(lines);
  last = { doc, lines };
  return doc;
}

/** The lines of `doc`: those `noteDoc` split when it made the document, else read from it. */
export function linesOfDoc(doc: Text): readonly string[] {
  if (last?.doc === doc) return last.lines;
  const lines: string[] = [];
  for (const iter = doc.iterLines(); !iter.next().done;) lines.push(iter.value);
  return lines;
}
