// Renumbering the items of an ordered list after an item was added or its marker removed. The
// changes are returned, so the edit and the renumbering go into one transaction.
import type { Text } from "@codemirror/state";
import { visualColumns } from "./visualColumns";

/** An ordered list marker taken apart. */
export interface OrderedMarker {
  indent: string;
  value: number;
  delimiter: "." | ")";
}

const markerPattern = /^([ \t]*)(\d+)([.)])[ \t]+/;

/** The ordered-list marker at the start of a line's text, or null. */
export function parseOrderedMarker(lineText: string): OrderedMarker | null {
  const match = markerPattern.exec(lineText);
  if (!match) return null;
  return { indent: match[1]!, value: Number(match[2]), delimiter: match[3] as "." | ")" };
}

/** Options of `renumberOrderedList`. */
export interface RenumberOptions {
  /** The last line the walk may reach; the document's last line by default. */
  lastLine?: number;
  /** The number the item stood at before the edit; needed to continue over blank lines. */
  previousNumber?: number;
  /** Lines (by number) at which the walk stops, for example lines inside code. */
  skipLine?: (lineNumber: number) => boolean;
}

/** A replacement of an item's digits. */
export interface NumberChange {
  from: number;
  to: number;
  insert: string;
}

const isBlank = (text: string): boolean => /^\s*$/.test(text);
const leadingWidth = (text: string): number => visualColumns(/^[ \t]*/.exec(text)![0]);

/** The changes that renumber the items after the one on `lineNumber`, counting from `startNumber`. */
export function renumberOrderedList(
  doc: Text,
  lineNumber: number,
  indent: string,
  delimiter: string,
  startNumber: number,
  options: RenumberOptions = {},
): NumberChange[] {
  const lastLine = Math.min(options.lastLine ?? doc.lines, doc.lines);
  const skip = options.skipLine ?? (() => false);
  const itemWidth = visualColumns(indent);
  const changes: NumberChange[] = [];
  let counter = startNumber;
  let previous = options.previousNumber;
  const sameList = (marker: OrderedMarker | null): marker is OrderedMarker =>
    marker !== null && marker.indent === indent && marker.delimiter === delimiter;

  for (let n = lineNumber + 1; n <= lastLine;) {
    if (skip(n)) break;
    const line = doc.line(n);
    if (isBlank(line.text)) {
      let next = n + 1;
      while (next <= lastLine && isBlank(doc.line(next).text)) next++;
      if (next > lastLine || previous === undefined || skip(next)) break;
      const text = doc.line(next).text;
      if (leadingWidth(text) <= itemWidth) {
        const marker = parseOrderedMarker(text);
        if (!sameList(marker) || (marker.value !== previous && marker.value !== previous + 1)) break;
      }
      n = next;
      continue;
    }
    if (leadingWidth(line.text) > itemWidth) {
      n++;
      continue;
    }
    const marker = parseOrderedMarker(line.text);
    if (!sameList(marker)) break;
    const digits = /\d+/.exec(line.text.slice(indent.length))![0];
    previous = marker.value;
    const wanted = String(counter);
    if (digits !== wanted) {
      const from = line.from + indent.length;
      changes.push({ from, to: from + digits.length, insert: wanted });
    }
    counter++;
    n++;
  }
  return changes;
}
