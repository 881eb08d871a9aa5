// Names come from the disk and from the cloud, so they may hold the invisible controls that
// reorder text (an override such as U+202E draws "gpj.exe" as "exe.jpg"). Where a name is shown,
// each control is written out as its code point instead: the name reads in the order it is stored
// and cannot turn the text around it either.

// The twelve characters of Unicode's Bidi_Control property: the marks, the embeddings and
// overrides with their closing pop, and the isolates.
const bidiControl = /\p{Bidi_Control}/gu;

/** `text` with each bidirectional control written as "[U+XXXX]". */
export function showBidiControls(text: string): string {
  return text.replace(
    bidiControl,
    (control) => `[U+${control.codePointAt(0)!.toString(16).toUpperCase().padStart(4, "0")}]`,
  );
}
