// A note split into stretches that the Markdown parser reads alike on their own and inside the
// whole note, so that the links of an edited note are read again only where it changed. A
// stretch starts at a line that begins with a non-blank character right after a blank line,
// where no fence, pill or HTML block can still be open: the block parser has closed every
// container there. The reading of fences and HTML blocks below errs towards "maybe open", which
// only makes stretches longer, never wrong.
import type { ChangeSet, Text } from "@codemirror/state";
import { parsePillHeader, pillBodyPrefix } from "../../documents/pillHeader";
import { changedSpan } from "../lines";

/** Where the stretches of a text start, in text offsets; the first is always 0. */
export interface SectionStarts {
  readonly starts: readonly number[];
  /** Per stretch, whether a line of it may hold a reference definition (its content starts with "["). */
  readonly defines: readonly boolean[];
}

// Lines are read this far for the tests that only look at their start.
const headLength = 256;

const fenceOpening = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const fenceClosing = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;
const fenceLike = /^ {0,3}(?:```|~~~)/;
const blankLine = /^[ \t\r]*$/;
const pillLike = /^[ \t]*:::pill/;
// Container marks (quotes and list markers) before a line's content.
const containerMarks = /^(?:[ \t]*(?:>|[-*+](?=[ \t]|$)|\d{1,9}[.)](?=[ \t]|$)))*[ \t]*/;

/** The HTML block starts that can run past a blank line, with what ends each. */
const htmlStarts: [RegExp, string][] = [
  [/^<(?:script|pre|style|textarea)(?:[\s>]|$)/i, "</"],
  [/^<!--/, "-->"],
  [/^<\?/, "?>"],
  [/^<![A-Za-z]/, ">"],
  [/^<!\[CDATA\[/, "]]>"],
];

const rawEnds = ["</script>", "</pre>", "</style>", "</textarea>"];

function closesHtml(text: string, end: string, from: number): boolean {
  if (end !== "</") return text.indexOf(end, from) >= 0;
  const lower = text.toLowerCase();
  return rawEnds.some((tag) => lower.indexOf(tag, from) >= 0);
}

/** What the reading carries from one line to the next. */
interface ScanState {
  /** The pill body prefix while a pill is open. */
  prefix: string | null;
  /** The fence open outside pills, as the pill reading tracks fences. */
  pillFence: string | null;
  /** Fences the Markdown parser may have open, and whether it may have none open. */
  fences: string[];
  free: boolean;
  /** Ends of HTML blocks the parser may have open. */
  html: string[];
  blank: boolean;
  /** A line read since the stretch began may hold a reference definition. */
  defines: boolean;
}

function freshState(): ScanState {
  return { prefix: null, pillFence: null, fences: [], free: true, html: [], blank: true, defines: false };
}

function isClean(state: ScanState): boolean {
  return state.pillFence === null && state.fences.length === 0 && state.free && state.html.length === 0;
}

function closes(text: string, fence: string): boolean {
  const match = fenceClosing.exec(text);
  return match !== null && match[1]![0] === fence[0] && match[1]!.length >= fence.length;
}

function opening(text: string): string | null {
  const match = fenceOpening.exec(text);
  if (!match || (match[1]![0] === "`" && match[2]!.includes("`"))) return null;
  return match[1]!;
}

function addOnce(list: string[], value: string): void {
  if (!list.includes(value)) list.push(value);
}

/**
 * Reads one line and moves the state past it. The text comes as the document holds it (its lines
 * are stored whole), so reading a line copies nothing but the head that the tests look at.
 */
function step(state: ScanState, lineText: string): void {
  const head = lineText.length <= headLength ? lineText : lineText.slice(0, headLength);
  // The line as the link reader sees it, with pill prefixes taken away.
  let removed = 0;
  if (state.prefix !== null && lineText.startsWith(state.prefix)) {
    removed = state.prefix.length;
  } else {
    state.prefix = null;
    if (state.pillFence !== null) {
      if (fenceLike.test(head) && closes(lineText, state.pillFence)) state.pillFence = null;
    } else if (fenceLike.test(head)) {
      const fence = opening(lineText);
      if (fence !== null) state.pillFence = fence;
    } else if (pillLike.test(head)) {
      const header = parsePillHeader(lineText);
      if (header) {
        removed = header.indent.length;
        state.prefix = pillBodyPrefix(header.indent);
      }
    }
  }
  const text = removed === 0 ? head : head.slice(removed);
  const line = (): string => (removed === 0 ? lineText : lineText.slice(removed));
  // The parser counts carriage returns as blanks.
  const blank = blankLine.test(text) && (lineText.length <= headLength || blankLine.test(lineText));

  // Fences of the Markdown parser: an opening with leading blanks may belong to a list item and
  // close with it, so the parser may then be outside a fence again.
  if (fenceLike.test(text)) {
    const full = line();
    const fences: string[] = [];
    let free = false;
    for (const fence of state.fences) {
      if (closes(full, fence)) free = true;
      else addOnce(fences, fence);
    }
    if (state.free) {
      const fence = opening(full);
      if (fence === null) free = true;
      else {
        addOnce(fences, fence);
        if (full[0] === " " || state.html.length > 0) free = true;
      }
    }
    state.fences = fences;
    state.free = free;
  }

  // HTML blocks that only their end closes.
  if (state.html.length > 0) {
    const full = line();
    state.html = state.html.filter((end) => !closesHtml(full, end, 0));
  }
  const content = containerMarks.exec(text)![0].length;
  if (text[content] === "[") state.defines = true;
  if (text[content] === "<") {
    const rest = line().slice(content);
    for (const [start, end] of htmlStarts) {
      const match = start.exec(rest);
      if (match && !closesHtml(rest, end, match[0].length)) addOnce(state.html, end);
    }
  }
  state.blank = blank;
}

/** Whether a stretch may start at the line `lineText`, read before stepping over it. */
function startsSection(state: ScanState, lineText: string): boolean {
  if (!state.blank || !isClean(state) || lineText.length === 0) return false;
  const first = lineText[0];
  return first !== " " && first !== "\t" && first !== "\r";
}

/**
 * The stretches of a text read from its start, only as far as asked: opening a long note reads
 * the stretches of what is shown first, and the rest later or when something needs them all.
 */
export class SectionScan {
  private readonly starts: number[] = [0];
  private readonly defines: boolean[] = [];
  private readonly state = freshState();
  private readonly lines: ReturnType<Text["iterLines"]>;
  private pos = 0;
  private first = true;
  private finished = false;
  /** The stretches read so far; while the scan is not done, the last one's `defines` is missing. */
  readonly known: SectionStarts = { starts: this.starts, defines: this.defines };

  constructor(doc: Text) {
    this.lines = doc.iterLines();
  }

  /** Whether the text has been read to its end. */
  get done(): boolean {
    return this.finished;
  }

  /** Reads on until a stretch is known to start after `pos`, or to the end: the stretch holding `pos` is then whole. */
  readPast(pos: number): void {
    while (!this.finished && this.starts[this.starts.length - 1]! <= pos) this.readLine();
  }

  /** Reads up to `count` more lines; whether the text has been read to its end. */
  readLines(count: number): boolean {
    for (let i = 0; i < count && !this.finished; i++) this.readLine();
    return this.finished;
  }

  private readLine(): void {
    const { state } = this;
    if (this.lines.next().done) {
      this.defines.push(state.defines);
      this.finished = true;
      return;
    }
    const lineText = this.lines.value;
    if (!this.first && startsSection(state, lineText)) {
      this.starts.push(this.pos);
      this.defines.push(state.defines);
      state.defines = false;
    }
    step(state, lineText);
    this.pos += lineText.length + 1;
    this.first = false;
  }
}

/** The stretches of a whole text. */
export function sectionStarts(doc: Text): SectionStarts {
  const scan = new SectionScan(doc);
  scan.readLines(Infinity);
  return scan.known;
}

/** The index of the stretch that holds `pos`. */
export function sectionAt(sections: SectionStarts, pos: number): number {
  const { starts } = sections;
  let low = 0;
  let high = starts.length - 1;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (starts[mid]! <= pos) low = mid;
    else high = mid - 1;
  }
  return low;
}

/** The stretches after a change, read again only from the stretch before it to where they agree. */
export interface SectionUpdate {
  sections: SectionStarts;
  /** Stretches below this index are the old ones, unchanged. */
  keptBefore: number;
  /** The first old stretch kept after the change, and its index in the new list. */
  keptOldFrom: number;
  keptNewFrom: number;
}

/** The stretches of `doc` after `changes` turned `oldDoc` (whose stretches are `old`) into it. */
export function updateSections(old: SectionStarts, oldDoc: Text, changes: ChangeSet, doc: Text): SectionUpdate {
  const count = old.starts.length;
  const span = changedSpan(changes);
  if (span === null) return { sections: old, keptBefore: count, keptOldFrom: count, keptNewFrom: count };
  const { fromA, toA, toB } = span;
  // Every position from the end of the changes on moves by the same amount: the stretches kept
  // after the change are shifted, not mapped one by one.
  const shift = toB - toA;
  const moved = (pos: number) => (pos >= toA ? pos + shift : changes.mapPos(pos, 1));
  // From the stretch before the changed line: a change at a line start may end a stretch there.
  const changedLine = oldDoc.lineAt(fromA).from;
  const restart = changedLine === 0 ? 0 : sectionAt(old, changedLine - 1);
  const starts = old.starts.slice(0, restart + 1);
  const defines = old.defines.slice(0, restart);
  const lastChanged = doc.lineAt(toB).number;
  // The next old stretch that starts after the changed lines, as it stands in the new text.
  let next = restart + 1;
  const state = freshState();
  let line = doc.lineAt(old.starts[restart]!);
  for (let first = true; ; first = false) {
    if (!first && startsSection(state, line.text)) {
      if (line.number > lastChanged + 1) {
        while (next < count && (old.starts[next]! <= toA || moved(old.starts[next]!) < line.from)) next++;
        if (next < count && moved(old.starts[next]!) === line.from) {
          defines.push(state.defines);
          const keptNewFrom = starts.length;
          for (let i = next; i < count; i++) {
            starts.push(old.starts[i]! + shift);
            defines.push(old.defines[i]!);
          }
          return { sections: { starts, defines }, keptBefore: restart, keptOldFrom: next, keptNewFrom };
        }
      }
      starts.push(line.from);
      defines.push(state.defines);
      state.defines = false;
    }
    step(state, line.text);
    if (line.number === doc.lines) break;
    line = doc.line(line.number + 1);
  }
  defines.push(state.defines);
  return { sections: { starts, defines }, keptBefore: restart, keptOldFrom: count, keptNewFrom: starts.length };
}
