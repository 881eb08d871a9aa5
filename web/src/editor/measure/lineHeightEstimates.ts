// Long notes scroll smoothly when the editor library knows the real height of the lines it has
// not drawn. In the background, in slices of a few milliseconds, copies of the lines are laid out
// off-screen with the same fonts, classes and widgets and measured; each height goes to the
// library as an estimate widget at the end of its line. After the first run, an edit has only the
// lines whose look it may have changed copied again; a new layout, new fonts, folds and levels
// have every line copied again.
import { Facet, Transaction, type EditorState, type Extension, type Line, type Range } from "@codemirror/state";
import { ensureSyntaxTree, foldedRanges, foldEffect, unfoldEffect } from "@codemirror/language";
import type { Highlighter } from "@lezer/highlight";
import { Decoration, ViewPlugin, type DecorationSet, type EditorView, type ViewUpdate } from "@codemirror/view";
import { layoutOnly } from "../lines";
import { highlightSpans, lineMarkup, widgetMarkups, type HighlightSpan, type WidgetMarkup } from "./lineCopy";
import {
  estimateAt,
  estimatesField,
  LineHeightEstimate,
  refreshMarkersAround,
  refreshMarkersField,
  setEstimates,
  setRefreshMarkers,
} from "./lineHeightEstimateFields";
import {
  lineRanges,
  linesReadAgainBy,
  linesRestyledBy,
  mapStretches,
  mergedStretches,
  withEdits,
  type Edits,
  type Stretch,
} from "./restyledLines";

/** What the estimator needs to copy the note's lines. */
export interface LineHeightConfig {
  /**
   * The decoration sets that the editor draws on the lines from `from` to `to`, once the syntax
   * tree is parsed over them.
   */
  decorations(view: EditorView, from: number, to: number): readonly DecorationSet[];
  highlighter: Highlighter;
  /** Lines that are never measured. */
  skipLine?(state: EditorState, line: Line): boolean;
  /** Whether the update changed how lines are laid out. */
  relayout?(update: ViewUpdate): boolean;
  /** A text that changes whenever the look of lines changes. */
  layoutKey?(view: EditorView): string;
}

type Tree = NonNullable<ReturnType<typeof ensureSyntaxTree>>;

const lineHeightConfig = Facet.define<LineHeightConfig, LineHeightConfig | null>({
  combine: (values) => values[0] ?? null,
});

/** Lines whose decorations are gathered at once; they are copied and measured in groups that fit a slice. */
export const estimateBatchLines = 128;
/** Lines whose estimates go to the editor in one transaction. */
const estimateChunkLines = 512;
/** How long a slice of work runs before it yields to the page, in ms. */
const estimateSliceMs = 8;
/** Lines copied and measured in the first group of a run, before any line's cost is known. */
export const firstGroupLines = 8;
/**
 * Present on the editor's element while every line's estimate is in and no run is waiting: what
 * shows, from outside, that the content height no longer moves for the estimates.
 */
export const estimatedAttribute = "data-line-heights-estimated";
/**
 * Longer lines keep the library's own estimate: a copy of such a line is laid out in one piece
 * that cannot yield to the page, and its markup would be the cache's key.
 */
export const longestMeasuredLine = 100_000;
const debounceMs = 300;
const firstRunMs = 30;

const layoutAnnotations = [layoutOnly.of(true), Transaction.addToHistory.of(false)];

const pause = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

function foldChanged(update: ViewUpdate): boolean {
  return update.transactions.some((tr) => tr.effects.some((e) => e.is(foldEffect) || e.is(unfoldEffect)));
}

/** The estimator of one editor view. */
class LineHeightEstimator {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private runNumber = 0;
  private alive = true;
  private readonly cache = new Map<string, number>();
  private readonly widgetMarkup: WidgetMarkup;
  private cacheKey: string | null = null;
  // What the next run estimates: every line, or else the lines of these stretches (of the view's
  // text) and those the edits since the last run may have restyled, kept until a run over them
  // finishes.
  private everyLine = true;
  private stretches: Stretch[] = [];
  private edits: Edits | null = null;
  private running = 0;
  private recheck = false;
  private release: (() => void) | null = null;
  private readonly fonts: FontFaceSet | null =
    typeof document !== "undefined" && "fonts" in document ? document.fonts : null;

  constructor(private readonly view: EditorView) {
    this.widgetMarkup = widgetMarkups(view);
    // The first run waits for the view's first frame: a note just opened is drawn before any of
    // its lines is copied, however long that frame takes to come.
    view.requestMeasure({ read: () => undefined, write: () => this.firstFrame() });
    this.fonts?.addEventListener("loadingdone", this.onFonts);
  }

  private firstFrame(): void {
    if (this.timer === null && this.running === 0 && this.runNumber === 0) this.schedule(firstRunMs);
  }

  private readonly onFonts = (): void => {
    this.cache.clear();
    this.takeEveryLine();
    this.schedule(debounceMs);
  };

  update(update: ViewUpdate): void {
    const config = update.state.facet(lineHeightConfig);
    // Copies are made from a tree parsed over their lines, so the tree growing changes none of
    // them; only the drawn lines redraw, which shows as a change of geometry.
    if (foldChanged(update) || config?.relayout?.(update)) {
      this.takeEveryLine();
      this.schedule(debounceMs);
    } else if (update.docChanged) {
      this.noteEdits(update);
      this.schedule(debounceMs);
    } else if (update.geometryChanged) {
      if (this.running !== 0) this.recheck = true;
      else this.schedule(debounceMs);
    }
  }

  // The stretches move with the text; each edit adds the lines the line pass read again, and is
  // kept for the run to read the syntax tree over, which a key cannot wait for.
  private noteEdits(update: ViewUpdate): void {
    for (const tr of update.transactions) {
      if (!tr.docChanged || this.everyLine) continue;
      const again = linesReadAgainBy(tr);
      if (again === null) {
        this.takeEveryLine();
      } else {
        this.stretches = mergedStretches([...mapStretches(this.stretches, tr.changes, tr.state.doc), again]);
        this.edits = withEdits(this.edits, tr);
      }
    }
  }

  private takeEveryLine(): void {
    this.everyLine = true;
    this.stretches = [];
    this.edits = null;
  }

  // The lines to estimate, as ranges of line numbers; the edits are read into stretches here.
  private linesToEstimate(state: EditorState): [number, number][] {
    if (this.edits) this.stretches = mergedStretches([...this.stretches, ...linesRestyledBy(this.edits, state)]);
    this.edits = null;
    return this.everyLine ? [[1, state.doc.lines]] : lineRanges(state.doc, this.stretches);
  }

  private schedule(delay: number): void {
    if (!this.alive) return;
    this.view.dom.removeAttribute(estimatedAttribute);
    if (this.timer !== null) clearTimeout(this.timer);
    const run = ++this.runNumber;
    this.timer = setTimeout(() => {
      this.timer = null;
      if (run === this.runNumber) void this.run(run);
    }, delay);
  }

  private layoutKey(): string {
    const { view } = this;
    const style = getComputedStyle(view.contentDOM);
    const width = view.contentDOM.getBoundingClientRect().width / (view.scaleX || 1);
    const extra = view.state.facet(lineHeightConfig)?.layoutKey?.(view) ?? "";
    return [width, style.fontFamily, style.fontSize, style.lineHeight, extra].join("|");
  }

  private async run(run: number): Promise<void> {
    const { view } = this;
    if (view.composing) {
      this.schedule(debounceMs);
      return;
    }
    if (view.contentDOM.getBoundingClientRect().width === 0) return;
    const key = this.layoutKey();
    if (key !== this.cacheKey) {
      this.cache.clear();
      this.cacheKey = key;
      this.takeEveryLine();
    }
    const state = view.state;
    const ranges = this.linesToEstimate(state);
    if (ranges.length === 0) {
      this.markEstimated(run);
      return;
    }
    this.running = run;
    let finished = false;
    try {
      finished = await this.estimate(run, key, state, ranges);
      // Any edit meanwhile ends the run, so what it was asked for is all done.
      if (finished && view.state.doc === state.doc) this.settle(state);
    } finally {
      if (this.running === run) this.running = 0;
      if (this.recheck && this.alive) {
        this.recheck = false;
        this.schedule(debounceMs);
      } else if (finished) {
        this.markEstimated(run);
      }
    }
  }

  // Lines that hold a selection head are left without an estimate; the next run over edits looks
  // at them again, as the heads may have moved on by then.
  private settle(state: EditorState): void {
    this.everyLine = false;
    this.stretches = state.selection.ranges.map((range) => {
      const line = state.doc.lineAt(range.head);
      return { from: line.from, to: line.to };
    });
  }

  // Only the latest run, with no other one scheduled, can say the estimates are all in.
  private markEstimated(run: number): void {
    if (this.alive && run === this.runNumber && this.timer === null) this.view.dom.setAttribute(estimatedAttribute, "");
  }

  // Still the latest run, over the same text and layout; a new layout asks for a new run.
  private current(run: number, state: EditorState, key: string): boolean {
    if (!this.alive || run !== this.runNumber || this.view.state.doc !== state.doc) return false;
    if (this.layoutKey() !== key) {
      this.takeEveryLine();
      this.schedule(debounceMs);
      return false;
    }
    return true;
  }

  // The copies are made from their markup by the parser, so that once measured they go at once
  // with their text and spans instead of when the script engine next collects.
  private measure(markups: readonly string[]): number[] {
    const { view } = this;
    const holder = document.createElement("div");
    holder.setAttribute("aria-hidden", "true");
    holder.style.cssText =
      "position:absolute;top:0;left:0;width:0;height:0;overflow:hidden;visibility:hidden;pointer-events:none;contain:strict";
    const content = document.createElement("div");
    content.className = view.contentDOM.className;
    const inline = view.contentDOM.getAttribute("style");
    if (inline) content.setAttribute("style", inline);
    content.style.boxSizing = "border-box";
    content.style.width = `${view.contentDOM.getBoundingClientRect().width / (view.scaleX || 1)}px`;
    content.style.minHeight = "0";
    content.innerHTML = markups.join("");
    holder.append(content);
    view.scrollDOM.append(holder);
    const scaleY = view.scaleY || 1;
    const copies = Array.from(content.children);
    const heights = copies.map((copy) => copy.getBoundingClientRect().height / scaleY);
    holder.remove();
    for (const copy of copies) copy.textContent = "";
    return heights;
  }

  // Estimates the lines of `ranges` (line numbers, first and last) of `state`, the view's state.
  private async estimate(
    run: number,
    key: string,
    state: EditorState,
    ranges: readonly [number, number][],
  ): Promise<boolean> {
    const { view } = this;
    const config = state.facet(lineHeightConfig);
    if (!config) return true;
    const { doc } = state;
    const folded = foldedRanges(state);
    const heads = new Set(state.selection.ranges.map((range) => doc.lineAt(range.head).number));
    const heights = new Map<number, number>();
    let lastPause = performance.now();
    let groupLines = firstGroupLines;
    const yieldWhenDue = async (): Promise<boolean> => {
      if (performance.now() - lastPause <= estimateSliceMs) return true;
      await pause();
      lastPause = performance.now();
      return this.current(run, state, key);
    };
    for (const [first, last] of batches(ranges, estimateBatchLines)) {
      const from = doc.line(first).from;
      const to = doc.line(last).to;
      const lines: Line[] = [];
      for (let n = first; n <= last; n++) {
        const line = doc.line(n);
        if (
          line.length === 0 ||
          line.length > longestMeasuredLine ||
          heads.has(n) ||
          config.skipLine?.(state, line) ||
          coveredByFold(folded, line)
        )
          continue;
        lines.push(line);
      }
      if (lines.length > 0) {
        const tree = await this.treeOver(run, state, key, lines[lines.length - 1]!.to);
        if (tree === null) return false;
        const sets = [...config.decorations(view, from, to), folded];
        const highlight = highlightSpans(tree, config.highlighter, lines[0]!.from, lines[lines.length - 1]!.to);
        // A batch of lines can take far longer than a slice to lay out, so it is copied and
        // measured in groups sized by what the lines before took, with a pause between groups
        // when the slice is used up: a key typed meanwhile waits for one group at most.
        for (let start = 0; start < lines.length;) {
          const group = lines.slice(start, start + groupLines);
          start += group.length;
          const began = performance.now();
          this.estimateGroup(view, group, sets, highlight, heights);
          groupLines = groupLinesFor(performance.now() - began, group.length);
          if (start < lines.length && !(await yieldWhenDue())) return false;
        }
      }
      if (!(await yieldWhenDue())) return false;
    }
    return this.apply(run, state, key, ranges, heights);
  }

  // Copies the lines and measures those whose markup the cache does not know; the heights go to
  // `heights` by line start.
  private estimateGroup(
    view: EditorView,
    lines: readonly Line[],
    sets: readonly DecorationSet[],
    highlight: readonly HighlightSpan[],
    heights: Map<number, number>,
  ): void {
    const waiting: { line: Line; markup: string }[] = [];
    for (const line of lines) {
      const markup = lineMarkup(view, line, sets, highlight, this.widgetMarkup);
      const known = this.cache.get(markup);
      if (known !== undefined) heights.set(line.from, known);
      else waiting.push({ line, markup });
    }
    if (waiting.length === 0) return;
    const measured = this.measure(waiting.map((entry) => entry.markup));
    waiting.forEach((entry, i) => {
      this.cache.set(entry.markup, measured[i]!);
      heights.set(entry.line.from, measured[i]!);
    });
  }

  // The syntax tree parsed at least to `pos`, parsed here a slice at a time if the library's own
  // parsing is behind; null once the run is no longer current. The work lands in the view's parse
  // state, which the library then hands on as its tree.
  private async treeOver(run: number, state: EditorState, key: string, pos: number): Promise<Tree | null> {
    for (;;) {
      const tree = ensureSyntaxTree(this.view.state, pos, estimateSliceMs);
      if (tree) return tree;
      await pause();
      if (!this.current(run, state, key)) return null;
    }
  }

  private async apply(
    run: number,
    state: EditorState,
    key: string,
    ranges: readonly [number, number][],
    heights: ReadonlyMap<number, number>,
  ): Promise<boolean> {
    const { view } = this;
    const { doc } = state;
    for (const [first, last] of batches(ranges, estimateChunkLines)) {
      const from = doc.line(first).from;
      const to = doc.line(last).to;
      const current = view.state.field(estimatesField);
      const before = new Map<number, number>();
      current.between(from, to, (at, _to, deco) => {
        const widget = (deco.spec as { widget?: unknown }).widget;
        if (widget instanceof LineHeightEstimate) before.set(doc.lineAt(at).from, widget.height);
      });
      const after = new Map<number, number>();
      for (let n = first; n <= last; n++) {
        const line = doc.line(n);
        const height = heights.get(line.from);
        if (height !== undefined && height > 0) after.set(line.from, height);
      }
      const changed = new Set<number>();
      for (const [line, height] of after) if (before.get(line) !== height) changed.add(line);
      for (const line of before.keys()) if (!after.has(line)) changed.add(line);
      if (changed.size === 0) continue;
      if (view.composing) {
        this.schedule(debounceMs);
        return false;
      }
      const renewed: Range<Decoration>[] = [...after].map(([lineFrom, height]) =>
        estimateAt(doc.lineAt(lineFrom).to, height),
      );
      const estimates = current.update({ filter: (at) => at < from || at > to, add: renewed, sort: true });
      view.dispatch({
        effects: [setEstimates.of(estimates), setRefreshMarkers.of(refreshMarkersAround(doc, changed))],
        annotations: layoutAnnotations,
      });
      await this.nextMeasure();
      if (!this.alive) return false;
      await Promise.resolve();
      if (this.alive) view.dispatch({ effects: setRefreshMarkers.of(Decoration.none), annotations: layoutAnnotations });
      await pause();
      if (!this.current(run, state, key)) return false;
    }
    return true;
  }

  private nextMeasure(): Promise<void> {
    return new Promise((resolve) => {
      this.release = () => {
        this.release = null;
        resolve();
      };
      const release = this.release;
      this.view.requestMeasure({ read: () => undefined, write: () => release() });
    });
  }

  destroy(): void {
    this.alive = false;
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.view.dom.removeAttribute(estimatedAttribute);
    this.release?.();
    this.fonts?.removeEventListener("loadingdone", this.onFonts);
  }
}

/**
 * How many lines the next group takes so that it fills about one slice, given that the last
 * group of `lines` took `elapsedMs` (copies, markup and layout): at least one, at most a batch.
 */
export function groupLinesFor(elapsedMs: number, lines: number): number {
  if (lines <= 0) return firstGroupLines;
  const perLine = elapsedMs / lines;
  if (perLine <= 0) return estimateBatchLines;
  return Math.max(1, Math.min(estimateBatchLines, Math.floor(estimateSliceMs / perLine)));
}

/** The ranges of line numbers cut into pieces of at most `size` lines. */
function* batches(ranges: readonly [number, number][], size: number): Generator<[number, number]> {
  for (const [first, last] of ranges) {
    for (let from = first; from <= last; from += size) yield [from, Math.min(last, from + size - 1)];
  }
}

function coveredByFold(folded: DecorationSet, line: Line): boolean {
  let covered = false;
  folded.between(line.from, line.to, (from, to) => {
    if (from < line.from && to >= line.to) {
      covered = true;
      return false;
    }
    return undefined;
  });
  return covered;
}

const estimator = ViewPlugin.fromClass(LineHeightEstimator);

/** Line height estimates: the estimates, the refresh markers and the estimator. */
export function lineHeightEstimates(config: LineHeightConfig): Extension {
  return [lineHeightConfig.of(config), estimatesField, refreshMarkersField, estimator];
}
