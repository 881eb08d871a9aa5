// The links, images and addresses of a note, read stretch by stretch (linkSections.ts) and only
// when asked for: an edit reads again only the stretches it touched, and opening a long note
// reads only what is shown. The result equals `scanLinks` of the whole text, but for a long
// stretch just edited: that one is read from the editor's syntax tree once the library has parsed
// past it, and until then keeps its earlier reading, moved with the text, without the
// occurrences the edit touched. A paragraph the editor shows as plain text for its length
// (`longParagraphLength`) has no links here either.
import { StateField, type ChangeDesc, type EditorState, type Text } from "@codemirror/state";
import { syntaxTree as syntaxTreeOf } from "@codemirror/language";
import { ViewPlugin, type EditorView } from "@codemirror/view";
import {
  readLinksInTree,
  readLinksKnowing,
  readLinksPlainly,
  type LinkOccurrence,
  type PlainLinkReading,
  type TextRange,
} from "../../documents/linkScanner";
import { SectionScan, sectionAt, updateSections, type SectionStarts } from "./linkSections";
import { longParagraphLength } from "../lines";

type Tree = ReturnType<typeof syntaxTreeOf>;

interface SectionReading {
  plain: PlainLinkReading;
  /** The reading that knows the note's labels, for a stretch that took brackets for references. */
  known?: { labels: string; found: LinkOccurrence[] };
  /** An earlier text's reading moved with the edit, kept until the tree covers the stretch. */
  moved?: true;
}

/**
 * Stretches this long wait for the editor's tree after an edit: reading them again with the
 * scanner's own parser on every key would parse a long paragraph twice per key, once here and
 * once by the library. Shorter ones are read from the tree when the caller gives one that covers
 * them, else by the scanner.
 */
export const treeReadLength = 100_000;

function shifted(occurrence: LinkOccurrence, by: number): LinkOccurrence {
  const move = <T extends TextRange>(range: T): T => ({ ...range, from: range.from + by, to: range.to + by });
  const result = move(occurrence);
  if (occurrence.link) result.link = move(occurrence.link);
  if (occurrence.image) result.image = move(occurrence.image);
  return result;
}

/** The range a link occurrence takes in the text: the whole link or image, else itself. */
export function occurrenceRange(occurrence: LinkOccurrence): TextRange {
  return occurrence.link ?? occurrence.image ?? occurrence;
}

const blankLine = /^[ \t\r]*$/;

// Whether lines without a blank line between them run longer than a paragraph may in `from`…`to`.
function mayHoldLongParagraph(doc: Text, from: number, to: number): boolean {
  let run = 0;
  for (let n = doc.lineAt(from).number, last = doc.lineAt(to).number; n <= last; n++) {
    const line = doc.line(n);
    run = blankLine.test(line.text) ? 0 : run + line.length + 1;
    if (run > longParagraphLength) return true;
  }
  return false;
}

let indexSerial = 0;

/**
 * The stretches of one text and what has been read of them. The stretches of a new text are
 * found from its start as far as a question needs (`between`), or whole when asked for, when the
 * labels of the whole note are needed, and before an edit is taken in.
 */
export class LinkIndex {
  private labelSet: { key: string; labels: ReadonlySet<string> } | null = null;
  private scan: SectionScan | null;
  private known: SectionStarts;
  // Set by `update`: the index it came from (by number, so that no index keeps its forerunners)
  // and the stretches it reads again, unless labels they may define change how a kept stretch
  // that was read reads.
  private readAgain: { earlier: number; first: number; end: number } | null = null;
  private readonly serial = ++indexSerial;

  constructor(
    readonly doc: Text,
    sections: SectionStarts | SectionScan,
    private readonly readings: (SectionReading | undefined)[],
  ) {
    this.scan = sections instanceof SectionScan ? sections : null;
    this.known = sections instanceof SectionScan ? sections.known : sections;
  }

  static of(doc: Text): LinkIndex {
    return new LinkIndex(doc, new SectionScan(doc), []);
  }

  /** The stretches of the whole text. */
  get sections(): SectionStarts {
    this.readOn(Infinity);
    return this.known;
  }

  /** Whether every stretch of the text is known. */
  get complete(): boolean {
    return this.scan === null;
  }

  /** Finds the stretches of up to `lines` more lines; whether they are all known then. */
  readOn(lines: number): boolean {
    if (this.scan?.readLines(lines)) this.scan = null;
    return this.scan === null;
  }

  // The stretches as far as one that starts after `pos`: those touching `pos` are then whole.
  private readPast(pos: number): void {
    if (!this.scan) return;
    this.scan.readPast(pos);
    if (this.scan.done) this.scan = null;
  }

  /** The index of the text after a change, keeping the readings of the stretches it left alone. */
  update(changes: Parameters<typeof updateSections>[2], doc: Text): LinkIndex {
    const { sections, keptBefore, keptOldFrom, keptNewFrom } = updateSections(this.sections, this.doc, changes, doc);
    const readings = this.readings.slice(0, keptBefore);
    readings.length = sections.starts.length;
    for (let i = keptOldFrom, j = keptNewFrom; i < this.readings.length; i++, j++) readings[j] = this.readings[i];
    const next = new LinkIndex(doc, sections, readings);
    // One long stretch edited in itself keeps its reading, moved, until the tree catches up.
    const earlier = this.readings[keptBefore];
    if (earlier && keptOldFrom === keptBefore + 1 && keptNewFrom === keptBefore + 1 && next.isLong(keptBefore)) {
      readings[keptBefore] = movedReading(
        earlier,
        changes,
        this.sections.starts[keptBefore]!,
        sections.starts[keptBefore]!,
      );
    }
    // A stretch that may define labels changes how the reference links of the others read.
    const defining = (defines: readonly boolean[], from: number, to: number) => defines.slice(from, to).includes(true);
    const labelsMatter = () =>
      readings.some((reading, i) => (i < keptBefore || i >= keptNewFrom) && reading?.plain.sawReference);
    if (
      (!defining(this.known.defines, keptBefore, keptOldFrom) &&
        !defining(sections.defines, keptBefore, keptNewFrom)) ||
      !labelsMatter()
    ) {
      next.readAgain = { earlier: this.serial, first: keptBefore, end: keptNewFrom };
    }
    return next;
  }

  /**
   * The part of this text outside which its occurrences are `earlier`'s, moved with the edit
   * between the two: the stretches this index read again after `earlier`. Null when this index
   * is not `earlier` updated once, when labels defined there may change how another stretch read
   * so far reads, or while a long stretch waits for the editor's tree.
   */
  changedSince(earlier: LinkIndex): { from: number; to: number } | null {
    const again = this.readAgain;
    if (!again || again.earlier !== earlier.serial || this.waitsForTree() || earlier.waitsForTree()) return null;
    if (again.first >= again.end) return { from: this.doc.length, to: this.doc.length };
    return { from: this.bounds(again.first).from, to: this.bounds(again.end - 1).to };
  }

  /** Whether a stretch keeps a moved reading: its occurrences change once the tree covers it. */
  waitsForTree(): boolean {
    return this.readings.some((reading) => reading?.moved);
  }

  private isLong(index: number): boolean {
    const { from, to } = this.bounds(index);
    return to - from >= treeReadLength;
  }

  private bounds(index: number): { from: number; to: number } {
    const { starts } = this.known;
    return { from: starts[index]!, to: index + 1 < starts.length ? starts[index + 1]! - 1 : this.doc.length };
  }

  private reading(index: number, tree?: Tree): SectionReading {
    const earlier = this.readings[index];
    if (earlier && !earlier.moved) return earlier;
    const { from, to } = this.bounds(index);
    // The tree has read the stretch whole once it was parsed past its end. Walking the tree
    // there costs far less than parsing the stretch again with the scanner's own parser.
    const treeRead = tree !== undefined && (tree.length > to || tree.length === this.doc.length);
    if (earlier && !treeRead) return earlier;
    // The scanner would parse a paragraph this long whole, links and all, which the editor's
    // tree leaves as plain text: such a stretch waits for the tree, with nothing found till then.
    if (!treeRead && to - from > longParagraphLength && mayHoldLongParagraph(this.doc, from, to)) {
      const waiting: SectionReading = { plain: { found: [], sawReference: false, labels: new Set() }, moved: true };
      this.readings[index] = waiting;
      return waiting;
    }
    const text = this.doc.sliceString(from, to);
    const plain = (treeRead ? readLinksInTree(tree, text, from) : null) ?? readLinksPlainly(text);
    const reading: SectionReading = { plain };
    this.readings[index] = reading;
    return reading;
  }

  // The labels defined anywhere in the note: only stretches that may define any are read.
  private labels(): { key: string; labels: ReadonlySet<string> } {
    if (!this.labelSet) {
      const labels = new Set<string>();
      // A label defined at the note's end serves a link at its start: all stretches are needed.
      this.sections.defines.forEach((defines, index) => {
        if (defines) for (const label of this.reading(index).plain.labels) labels.add(label);
      });
      this.labelSet = { key: [...labels].sort().join("\n"), labels };
    }
    return this.labelSet;
  }

  private found(index: number, tree?: Tree): LinkOccurrence[] {
    const reading = this.reading(index, tree);
    if (!reading.plain.sawReference) return reading.plain.found;
    const { key, labels } = this.labels();
    if (reading.known?.labels !== key && !(reading.moved && reading.known)) {
      const { from, to } = this.bounds(index);
      reading.known = { labels: key, found: readLinksKnowing(this.doc.sliceString(from, to), labels) };
    }
    return reading.known.found;
  }

  /**
   * The occurrences whose range touches `from`…`to`, in text order; `tree`, the editor's syntax
   * tree of this text as far as parsed, serves for long stretches.
   */
  between(from: number, to: number, tree?: Tree): LinkOccurrence[] {
    const out: LinkOccurrence[] = [];
    this.readPast(to);
    const last = sectionAt(this.known, to);
    for (let index = sectionAt(this.known, from); index <= last; index++) {
      const start = this.known.starts[index]!;
      for (const occurrence of this.found(index, tree)) {
        const range = occurrenceRange(occurrence);
        if (range.to + start >= from && range.from + start <= to) out.push(shifted(occurrence, start));
      }
    }
    return out;
  }
}

// Occurrences with offsets from the stretch's start, moved with the edit; those whose range it
// touched are left out.
function movedOccurrences(
  found: readonly LinkOccurrence[],
  changes: ChangeDesc,
  oldStart: number,
  newStart: number,
): LinkOccurrence[] {
  const kept: LinkOccurrence[] = [];
  for (const occurrence of found) {
    const range = occurrenceRange(occurrence);
    if (changes.touchesRange(range.from + oldStart, range.to + oldStart)) continue;
    kept.push(shifted(occurrence, changes.mapPos(range.from + oldStart) - newStart - range.from));
  }
  return kept;
}

function movedReading(
  reading: SectionReading,
  changes: ChangeDesc,
  oldStart: number,
  newStart: number,
): SectionReading {
  const plain = { ...reading.plain, found: movedOccurrences(reading.plain.found, changes, oldStart, newStart) };
  const moved: SectionReading = { plain, moved: true };
  if (reading.known)
    moved.known = {
      labels: reading.known.labels,
      found: movedOccurrences(reading.known.found, changes, oldStart, newStart),
    };
  return moved;
}

/** Whether the links may read otherwise after `update`: a new text, or a longer tree that a moved reading waits for. */
export function linksMayHaveChanged(update: {
  docChanged: boolean;
  startState: EditorState;
  state: EditorState;
}): boolean {
  if (update.docChanged) return true;
  return (
    syntaxTreeOf(update.startState) !== syntaxTreeOf(update.state) && update.state.field(noteLinkIndex).waitsForTree()
  );
}

// Lines read per step, and how long one task may go on reading.
const linesPerStep = 500;
const sliceMs = 4;

// Finds the rest of a new text's stretches once the view has drawn its first frame, a few
// milliseconds per task, so that neither that frame nor the first edit waits for them.
class StretchReader {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private alive = true;

  constructor(private readonly view: EditorView) {
    view.requestMeasure({ read: () => undefined, write: () => this.schedule() });
  }

  private schedule(): void {
    if (this.alive && this.timer === null && !this.view.state.field(noteLinkIndex).complete) {
      this.timer = setTimeout(this.readSlice, 0);
    }
  }

  private readonly readSlice = (): void => {
    this.timer = null;
    const index = this.view.state.field(noteLinkIndex);
    const end = performance.now() + sliceMs;
    while (!index.readOn(linesPerStep)) {
      if (performance.now() >= end) return this.schedule();
    }
  };

  destroy(): void {
    this.alive = false;
    if (this.timer !== null) clearTimeout(this.timer);
  }
}

/** The link index of the current text. */
export const noteLinkIndex: StateField<LinkIndex> = StateField.define<LinkIndex>({
  create: (state) => LinkIndex.of(state.doc),
  update: (value, tr) => (tr.docChanged ? value.update(tr.changes, tr.state.doc) : value),
  provide: () => ViewPlugin.fromClass(StretchReader),
});
