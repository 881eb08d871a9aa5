// One pass over a note's lines that finds its pills, its fenced code (as the pill scanner reads
// fences) and its model headings. Documents are immutable, so the result is kept per document
// object and every extension asking about the same text shares it.
import type { Text } from "@codemirror/state";
import { parsePillHeader, pillBodyPrefix } from "../documents/pillHeader";

/** One pill block of the text. */
export interface PillBlock {
  /** Line number (1-based) of the header. */
  headerLine: number;
  headerFrom: number;
  headerTo: number;
  /** Offset of ":::pill". */
  markerFrom: number;
  /** Offset where the title starts (equal to `titleFrom`). */
  prefixTo: number;
  titleFrom: number;
  /** Offset of the box character. */
  checkFrom: number;
  indent: string;
  bodyPrefix: string;
  checked: boolean;
  title: string;
  /** Line number of the last body line; `headerLine` for a pill without body. */
  lastLine: number;
}

/** What the line pass found. */
export interface NoteLineScan {
  pills: PillBlock[];
  /** Per line number, the index into `pills` of the pill holding the line, or -1. */
  pillOfLine: Int32Array;
  /** Per line number, 1 when the line lies in fenced code outside every pill body. */
  fenced: Uint8Array;
  /** Model headings: line number to level (1 to 5). */
  headings: Map<number, number>;
}

const fenceOpening = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const fenceClosing = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;
const headingPattern = /^ {0,3}(#{1,5})(?!#)/;

/** The heading level of a line's text by the model's rule (1 to 5), or 0. */
export function headingMarks(text: string): number {
  const match = headingPattern.exec(text);
  return match ? match[1]!.length : 0;
}

function scan(doc: Text): NoteLineScan {
  const pills: PillBlock[] = [];
  const pillOfLine = new Int32Array(doc.lines + 1).fill(-1);
  const fenced = new Uint8Array(doc.lines + 1);
  const headings = new Map<number, number>();
  let fence: string | null = null;
  let pill: PillBlock | null = null;
  for (let n = 1; n <= doc.lines; n++) {
    const line = doc.line(n);
    const text = line.text;
    if (pill && text.startsWith(pill.bodyPrefix)) {
      pill.lastLine = n;
      pillOfLine[n] = pills.length - 1;
      continue;
    }
    pill = null;
    if (fence !== null) {
      fenced[n] = 1;
      const closing = fenceClosing.exec(text);
      if (closing && closing[1]![0] === fence[0] && closing[1]!.length >= fence.length) fence = null;
      continue;
    }
    const opening = fenceOpening.exec(text);
    if (opening && !(opening[1]![0] === "`" && opening[2]!.includes("`"))) {
      fence = opening[1]!;
      fenced[n] = 1;
      continue;
    }
    const header = parsePillHeader(text);
    if (header) {
      pill = {
        headerLine: n,
        headerFrom: line.from,
        headerTo: line.to,
        markerFrom: line.from + header.indent.length,
        prefixTo: line.from + header.prefixLength,
        titleFrom: line.from + header.prefixLength,
        checkFrom: line.from + header.checkOffset,
        indent: header.indent,
        bodyPrefix: pillBodyPrefix(header.indent),
        checked: header.checked,
        title: header.title,
        lastLine: n,
      };
      pills.push(pill);
      pillOfLine[n] = pills.length - 1;
      continue;
    }
    const level = headingMarks(text);
    if (level > 0) headings.set(n, level);
  }
  return { pills, pillOfLine, fenced, headings };
}

const scans = new WeakMap<Text, NoteLineScan>();

/** The line pass of a document, computed once per document object. */
export function noteLinesOf(doc: Text): NoteLineScan {
  let found = scans.get(doc);
  if (!found) {
    found = scan(doc);
    scans.set(doc, found);
  }
  return found;
}
