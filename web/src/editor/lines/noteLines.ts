// One pass over a note's lines that finds its pills, its fenced code (as the pill scanner reads
// fences) and its model headings. Documents are immutable, so the result is kept per document
// object and every extension asking about the same text shares it. After an edit the pass is
// taken again only from the last line before the edit where nothing was open, up to the first
// line after it where nothing is open in both texts; the rest is carried over.
import { Prec, StateField, type ChangeSet, type Text } from "@codemirror/state";
import { parsePillHeader, pillBodyPrefix, pillMarker, type PillHeader } from "../../documents/pillHeader";
import { changedSpan } from "./changedSpan";
import { linesOfDoc } from "./noteDoc";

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

/** The lines (1-based, inclusive) that a pass read again after an edit, in the new text. */
export interface ReadAgain {
  /**
   * The serial of the pass of the text before the edit. A number, not the pass itself, so that
   * a pass never keeps the passes of all earlier texts alive.
   */
  after: number;
  fromLine: number;
  toLine: number;
}

/** What the line pass found. */
export interface NoteLineScan {
  pills: PillBlock[];
  /** Per line number, the index into `pills` of the pill holding the line, or -1. */
  pillOfLine: Int32Array;
  /** Per line number, 1 when the line lies in fenced code outside every pill body. */
  fenced: Uint8Array;
  /** Per line number, the level of a model heading (1 to 5), else 0. */
  headingLevels: Uint8Array;
  /** Model headings: line number to level (1 to 5). */
  headings: ReadonlyMap<number, number>;
  /** Tells passes apart: each pass taken gets the next number. */
  serial: number;
  /** For a pass carried over from the text before an edit: what it read again. */
  readAgain?: ReadAgain;
}

// The patterns run only on lines whose first characters could match them (checked by hand
// below): before the code is warm a pattern costs many times a look at a character or two.
const fenceOpening = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const fenceClosing = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;

const space = 32;
const tab = 9;
const hash = 35;
const colon = 58;
const backtick = 96;
const tilde = 126;

/** The offset after the spaces, up to three, that a line's text starts with. */
function afterSpaces(text: string): number {
  let at = 0;
  while (at < 3 && text.charCodeAt(at) === space) at++;
  return at;
}

/** Up to three spaces, then three backticks or three tildes. */
function fenceLike(text: string): boolean {
  const at = afterSpaces(text);
  const mark = text.charCodeAt(at);
  return (mark === backtick || mark === tilde) && text.charCodeAt(at + 1) === mark && text.charCodeAt(at + 2) === mark;
}

/** Blanks (spaces and tabs), then the pill marker. */
function pillLike(text: string): boolean {
  let at = 0;
  for (let c = text.charCodeAt(0); c === space || c === tab; c = text.charCodeAt(++at));
  return text.startsWith(pillMarker, at);
}

/** The heading level of a line's text by the model's rule (1 to 5), or 0. */
export function headingMarks(text: string): number {
  // Up to three spaces, then one to five "#" not followed by another.
  const start = afterSpaces(text);
  let end = start;
  while (end - start <= 5 && text.charCodeAt(end) === hash) end++;
  return end - start <= 5 ? end - start : 0;
}

/** The headings of a pass as a map, read from its levels per line. */
class HeadingMap implements ReadonlyMap<number, number> {
  private count = -1;

  constructor(private readonly levels: Uint8Array) {}

  get(line: number): number | undefined {
    return this.levels[line] || undefined;
  }

  has(line: number): boolean {
    return (this.levels[line] ?? 0) > 0;
  }

  get size(): number {
    if (this.count < 0) this.count = this.levels.reduce((sum, level) => (level > 0 ? sum + 1 : sum), 0);
    return this.count;
  }

  *entries(): MapIterator<[number, number]> {
    for (let line = 1; line < this.levels.length; line++) if (this.levels[line]) yield [line, this.levels[line]!];
  }

  *keys(): MapIterator<number> {
    for (const [line] of this.entries()) yield line;
  }

  *values(): MapIterator<number> {
    for (const [, level] of this.entries()) yield level;
  }

  [Symbol.iterator](): MapIterator<[number, number]> {
    return this.entries();
  }

  forEach(callback: (value: number, key: number, map: ReadonlyMap<number, number>) => void): void {
    for (const [line, level] of this.entries()) callback(level, line, this);
  }
}

/** The pass's state between two lines. */
interface PassState {
  fence: string | null;
  pill: PillBlock | null;
}

/** Reads line `n`, starting at `from`, into the arrays and moves the state past it. */
function readLine(
  lineText: string,
  n: number,
  from: number,
  state: PassState,
  out: { pills: PillBlock[]; pillOfLine: Int32Array; fenced: Uint8Array; headingLevels: Uint8Array },
): void {
  const to = from + lineText.length;
  const { pill } = state;
  if (pill && lineText.startsWith(pill.bodyPrefix)) {
    pill.lastLine = n;
    out.pillOfLine[n] = out.pills.length - 1;
    return;
  }
  state.pill = null;
  if (state.fence !== null) {
    out.fenced[n] = 1;
    if (fenceLike(lineText)) {
      const closing = fenceClosing.exec(lineText);
      if (closing && closing[1]![0] === state.fence[0] && closing[1]!.length >= state.fence.length) state.fence = null;
    }
    return;
  }
  const reading = readClosedLine(lineText);
  if (typeof reading === "string") {
    state.fence = reading;
    out.fenced[n] = 1;
    return;
  }
  if (typeof reading !== "number") {
    const header = reading;
    const opened: PillBlock = {
      headerLine: n,
      headerFrom: from,
      headerTo: to,
      markerFrom: from + header.indent.length,
      prefixTo: from + header.prefixLength,
      titleFrom: from + header.prefixLength,
      checkFrom: from + header.checkOffset,
      indent: header.indent,
      bodyPrefix: pillBodyPrefix(header.indent),
      checked: header.checked,
      title: header.title,
      lastLine: n,
    };
    out.pills.push(opened);
    out.pillOfLine[n] = out.pills.length - 1;
    state.pill = opened;
    return;
  }
  out.headingLevels[n] = reading;
}

/**
 * What a line starts when nothing is open before it: the marks of the fence it opens, the pill
 * header it is, or else its heading level (0 for none). No object for the plain lines, which a
 * pass over a long note reads by the thousand.
 */
function readClosedLine(lineText: string): string | PillHeader | number {
  const opening = fenceLike(lineText) ? fenceOpening.exec(lineText) : null;
  if (opening && !(opening[1]![0] === "`" && opening[2]!.includes("`"))) return opening[1]!;
  // A pill header and a heading each have their own first character after the spaces: most
  // lines have neither.
  const first = lineText.charCodeAt(afterSpaces(lineText));
  const header =
    (first === colon || first === space || first === tab) && pillLike(lineText) ? parsePillHeader(lineText) : null;
  if (header) return header;
  return first === hash ? headingMarks(lineText) : 0;
}

function emptyArrays(lines: number) {
  return {
    pills: [] as PillBlock[],
    pillOfLine: new Int32Array(lines + 1).fill(-1),
    fenced: new Uint8Array(lines + 1),
    headingLevels: new Uint8Array(lines + 1),
  };
}

let serials = 0;

function finish(
  out: Pick<NoteLineScan, "pills" | "pillOfLine" | "fenced" | "headingLevels">,
  readAgain?: ReadAgain,
): NoteLineScan {
  const scan: NoteLineScan = { ...out, headings: new HeadingMap(out.headingLevels), serial: ++serials };
  if (readAgain) scan.readAgain = readAgain;
  return scan;
}

function scan(doc: Text): NoteLineScan {
  const lines = linesOfDoc(doc);
  const out = emptyArrays(lines.length);
  const state: PassState = { fence: null, pill: null };
  let pos = 0;
  for (let n = 1; n <= lines.length; n++) {
    const lineText = lines[n - 1]!;
    readLine(lineText, n, pos, state, out);
    pos += lineText.length + 1;
  }
  return finish(out);
}

// After line n nothing is open: it is neither fenced nor part of a pill.
function closedAfter(lines: NoteLineScan, n: number): boolean {
  return lines.fenced[n] === 0 && lines.pillOfLine[n] === -1;
}

function shiftedPill(pill: PillBlock, lines: number, by: number): PillBlock {
  return {
    ...pill,
    headerLine: pill.headerLine + lines,
    lastLine: pill.lastLine + lines,
    headerFrom: pill.headerFrom + by,
    headerTo: pill.headerTo + by,
    markerFrom: pill.markerFrom + by,
    prefixTo: pill.prefixTo + by,
    titleFrom: pill.titleFrom + by,
    checkFrom: pill.checkFrom + by,
  };
}

/**
 * The pass after a change inside one line that nothing open surrounds, when the line still
 * opens nothing and keeps its heading level: the old per-line arrays hold for the new text as
 * they are, and only the pills after the line move. Null when the change is not such a one.
 */
function withinClosedLine(
  old: NoteLineScan,
  oldDoc: Text,
  span: { fromA: number; toA: number; toB: number },
  doc: Text,
): NoteLineScan | null {
  if (doc.lines !== oldDoc.lines) return null;
  const line = oldDoc.lineAt(span.fromA);
  const n = line.number;
  if (span.toA > line.to || (n > 1 && !closedAfter(old, n - 1)) || !closedAfter(old, n)) return null;
  if (readClosedLine(doc.line(n).text) !== old.headingLevels[n]) return null;
  const by = span.toB - span.toA;
  const pills = by === 0 ? old.pills : old.pills.map((pill) => (pill.headerLine > n ? shiftedPill(pill, 0, by) : pill));
  const { pillOfLine, fenced, headingLevels } = old;
  return finish({ pills, pillOfLine, fenced, headingLevels }, { after: old.serial, fromLine: n, toLine: n });
}

/** The pass of `doc`, carried over from the pass of `oldDoc` when `changes` turned one into the other. */
function carriedOver(old: NoteLineScan, oldDoc: Text, changes: ChangeSet, doc: Text): NoteLineScan {
  const span = changedSpan(changes);
  if (span === null) return scan(doc);
  const inLine = withinClosedLine(old, oldDoc, span, doc);
  if (inLine) return inLine;
  const { fromA, toA, toB } = span;
  // Read again from the line after the last closed line before the edit.
  let start = oldDoc.lineAt(fromA).number;
  while (start > 1 && !closedAfter(old, start - 1)) start--;
  const lastChangedOld = oldDoc.lineAt(toA).number;
  const lastChanged = doc.lineAt(toB).number;
  const lineShift = doc.lines - oldDoc.lines;
  const out = emptyArrays(doc.lines);
  out.pillOfLine.set(old.pillOfLine.subarray(1, start), 1);
  out.fenced.set(old.fenced.subarray(1, start), 1);
  out.headingLevels.set(old.headingLevels.subarray(1, start), 1);
  let keptPills = 0;
  while (keptPills < old.pills.length && old.pills[keptPills]!.headerLine < start) keptPills++;
  out.pills.push(...old.pills.slice(0, keptPills));
  const state: PassState = { fence: null, pill: null };
  let line = doc.line(start);
  for (;;) {
    readLine(line.text, line.number, line.from, state, out);
    const n = line.number;
    const oldN = n - lineShift;
    if (
      n >= lastChanged &&
      oldN >= lastChangedOld &&
      oldN < oldDoc.lines &&
      state.fence === null &&
      state.pill === null &&
      closedAfter(old, oldN)
    ) {
      // Both passes are closed after this line: the rest is the old pass, moved.
      const by = doc.line(n + 1).from - oldDoc.line(oldN + 1).from;
      let firstMoved = keptPills;
      while (firstMoved < old.pills.length && old.pills[firstMoved]!.headerLine <= oldN) firstMoved++;
      const indexShift = out.pills.length - firstMoved;
      for (let i = firstMoved; i < old.pills.length; i++) out.pills.push(shiftedPill(old.pills[i]!, lineShift, by));
      for (let m = oldN + 1; m <= oldDoc.lines; m++) {
        const index = old.pillOfLine[m]!;
        out.pillOfLine[m + lineShift] = index < 0 ? -1 : index + indexShift;
      }
      out.fenced.set(old.fenced.subarray(oldN + 1), n + 1);
      out.headingLevels.set(old.headingLevels.subarray(oldN + 1), n + 1);
      return finish(out, { after: old.serial, fromLine: start, toLine: n });
    }
    if (n === doc.lines) break;
    line = doc.line(n + 1);
  }
  return finish(out, { after: old.serial, fromLine: start, toLine: doc.lines });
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

/** The line pass of `doc`, carried over from that of `oldDoc` (when known) through `changes`. */
function noteLinesAfter(oldDoc: Text, changes: ChangeSet, doc: Text): NoteLineScan {
  let found = scans.get(doc);
  if (!found) {
    const old = scans.get(oldDoc);
    found = old ? carriedOver(old, oldDoc, changes, doc) : scan(doc);
    scans.set(doc, found);
  }
  return found;
}

/**
 * The lines of `doc` that its pass read again after the edit from `oldDoc`, or null when the
 * pass was not carried over from that of `oldDoc` (so that everything must be taken as new).
 */
export function linesReadAgain(oldDoc: Text, doc: Text): { fromLine: number; toLine: number } | null {
  const again = noteLinesOf(doc).readAgain;
  return again && again.after === noteLinesOf(oldDoc).serial ? again : null;
}

/**
 * Keeps the line pass of every new text carried over from the one before. At the highest
 * precedence, so that it is taken before any other field of the note asks for the pass.
 */
export const noteLines = Prec.highest(
  StateField.define<NoteLineScan>({
    create: (state) => noteLinesOf(state.doc),
    update: (value, tr) => (tr.docChanged ? noteLinesAfter(tr.startState.doc, tr.changes, tr.state.doc) : value),
  }),
);
