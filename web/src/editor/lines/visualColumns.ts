// The width of an indentation as the outline draws it: a tab advances to the next multiple of 2.

/** The visual width of an indentation text. */
export function visualColumns(text: string): number {
  let columns = 0;
  for (const char of text) columns = char === "\t" ? columns + 2 - (columns % 2) : columns + 1;
  return columns;
}
