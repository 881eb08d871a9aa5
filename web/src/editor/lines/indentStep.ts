// How much one outdent takes away from an indentation.

/** 0 for an empty text, 1 when it ends in a tab, else its trailing spaces, at most 2. */
export function indentStep(indent: string): number {
  if (indent === "") return 0;
  if (indent.endsWith("\t")) return 1;
  return Math.min(2, /( *)$/.exec(indent)![1]!.length);
}
