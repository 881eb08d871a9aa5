// The header line of a pill: the collapsible, checkable block of the editor.

/** The marker that opens a pill header. */
export const pillMarker = ":::pill";

/** A pill header line taken apart. */
export interface PillHeader {
  /** The blanks (spaces and tabs) before the marker. */
  indent: string;
  /** The box holds "x" or "X". */
  checked: boolean;
  /** The rest of the line after the box and the blanks after it; "" when nothing follows. */
  title: string;
  /** Offset at which the title starts. */
  prefixLength: number;
  /** Offset of the box character, between "[" and "]". */
  checkOffset: number;
}

// "." matches no line break (LF, CR, U+2028, U+2029), so a line still holding one is no header.
const headerPattern = /^([ \t]*):::pill([ \t]+)\[([ xX])\][ \t]*(.*)$/;

/** The header of a pill when the whole line is one, else null. */
export function parsePillHeader(line: string): PillHeader | null {
  const match = headerPattern.exec(line);
  if (!match) return null;
  const [, indent = "", gap = "", box = " ", title = ""] = match;
  return {
    indent,
    checked: box !== " ",
    title,
    prefixLength: line.length - title.length,
    checkOffset: indent.length + pillMarker.length + gap.length + 1,
  };
}

/** The prefix every body line of a pill starts with: the header's indent and two spaces. */
export function pillBodyPrefix(indent: string): string {
  return indent + "  ";
}
