// Folds of long wrapped lines. A line that wraps can fold after its first visual line; the fold
// also takes in the block below the line when the line heads one (a heading's section, a list
// item's children). Fold starts are measured on the drawn lines and kept in the state; when the
// editor's width changes, every visible fold is fitted again so its line still fills one visual
// line.
import {
  EditorSelection,
  Facet,
  Prec,
  Transaction,
  type ChangeDesc,
  type EditorState,
  type Extension,
  type Line,
  type StateEffect,
} from "@codemirror/state";
import {
  codeFolding,
  foldable,
  foldEffect,
  foldedRanges,
  foldService,
  syntaxTree,
  unfoldEffect,
} from "@codemirror/language";
import { EditorView, ViewPlugin, type ViewUpdate } from "@codemirror/view";
import { foldStarts, setFoldStarts } from "./foldStarts";
import { layoutOnly, movedWithText, touchesFold } from "../lines";
import { noteLinkIndex, occurrenceRange } from "../links";
import { foldStartBefore, foldStartForward, type KeptRange } from "./wrapFoldStart";

/** How the note editor tells wrap folds about its lines. */
export interface WrapFoldConfig {
  /** A line whose fold never takes in the lines below it. */
  alone(state: EditorState, line: Line): boolean;
  /** Where the line's visible text starts; a fold never starts before it. */
  textStart(state: EditorState, line: Line): number;
  /** Whether the update calls for measuring every drawn line again. */
  remeasure?(update: ViewUpdate): boolean;
}

const wrapFoldConfig = Facet.define<WrapFoldConfig, WrapFoldConfig>({
  combine: (values) => values[0] ?? { alone: () => false, textStart: (_state, line) => line.from },
});

/** A line taller than this many default line heights wraps. */
const wrapsAbove = 1.5;
/** The "…" marker needs room for this many characters before a fold may move forward. */
const foldMarkerRoom = 3;
/** Lines typed into past their first visual line are measured once typing pauses this long. */
const typingPauseMs = 250;

// Answers only for lines that have a fold start; asking the other services for the same line
// would ask this one again, which the flag prevents. Process-wide: it is set only within one
// synchronous call of the service.
let askingOthers = false;

const wrapFoldService = Prec.highest(
  foldService.of((state, lineStart, lineEnd) => {
    if (askingOthers) return null;
    const start = state.field(foldStarts, false)?.get(lineStart);
    if (start === undefined || start <= lineStart || start >= lineEnd) return null;
    const line = state.doc.lineAt(lineStart);
    if (state.facet(wrapFoldConfig).alone(state, line)) return { from: start, to: lineEnd };
    askingOthers = true;
    let other: { from: number; to: number } | null;
    try {
      other = foldable(state, lineStart, lineEnd);
    } finally {
      askingOthers = false;
    }
    return { from: start, to: Math.max(lineEnd, other?.to ?? lineEnd) };
  }),
);

const placeholder = codeFolding({
  preparePlaceholder: (state, range) => {
    const line = state.doc.lineAt(range.from);
    return range.from > line.from && range.from < line.to;
  },
  placeholderDOM: (view, onclick, insideLine: boolean) => {
    const element = document.createElement("span");
    element.className = insideLine ? "cm-foldPlaceholder cm-foldPlaceholder-line" : "cm-foldPlaceholder";
    element.textContent = "…";
    element.setAttribute("aria-label", view.state.phrase("folded code"));
    element.title = view.state.phrase("unfold");
    element.onclick = onclick;
    return element;
  },
});

function keptRanges(view: EditorView, line: Line): KeptRange[] {
  const ranges: KeptRange[] = [];
  for (const source of view.state.facet(EditorView.atomicRanges)) {
    source(view).between(line.from, line.to, (from, to) => void ranges.push({ from, to }));
  }
  // With the tree, a stretch just typed in is read from it rather than parsed again.
  for (const link of view.state.field(noteLinkIndex).between(line.from, line.to, syntaxTree(view.state))) {
    const range = occurrenceRange(link);
    ranges.push({ from: range.from, to: range.to });
  }
  return ranges;
}

function foldInside(state: EditorState, line: Line, alone: boolean): { from: number; to: number } | null {
  let found: { from: number; to: number } | null = null;
  foldedRanges(state).between(line.from, line.to, (from, to) => {
    if (from > line.from && (from < line.to || (!alone && from === line.to))) {
      found = { from, to };
      return false;
    }
    return undefined;
  });
  return found;
}

function lineElement(view: EditorView, line: Line): HTMLElement | null {
  const { node } = view.domAtPos(line.from);
  const element = node instanceof HTMLElement ? node : node.parentElement;
  return element?.closest<HTMLElement>(".cm-line") ?? null;
}

/** Where the first visual line of a drawn line ends. */
function firstVisualEnd(view: EditorView, line: Line): number {
  return view.moveToLineBoundary(EditorSelection.cursor(line.from), true, true).head;
}

/**
 * Whether the first visual line of a drawn line ends at `end`: the text just before it lies on
 * the row the line starts on, the text at it on a row below. Three coordinates, where finding
 * the end searches the row for it.
 */
function endsFirstVisualLine(view: EditorView, line: Line, end: number): boolean {
  if (end <= line.from || end >= line.to) return false;
  const first = view.coordsAtPos(line.from, 1);
  const before = view.coordsAtPos(end, -1);
  const after = view.coordsAtPos(end, 1);
  if (!first || !before || !after) return false;
  return before.top < first.bottom && first.top < before.bottom && after.top >= first.bottom;
}

interface Move {
  fold: { from: number; to: number };
  /** The new start, or null to remove the fold. */
  start: number | null;
}

interface Measured {
  state: EditorState;
  starts: Map<number, number>;
  moves: Move[];
}

/** Ranges of the current text, moved along with each change. */
function mapRanges(
  ranges: readonly { from: number; to: number }[],
  changes: ChangeDesc,
): { from: number; to: number }[] {
  return ranges.map(({ from, to }) => ({ from: changes.mapPos(from, -1), to: changes.mapPos(to, 1) }));
}

// What the next read measures again besides the edited lines: every drawn line, or, after the
// library reported new sizes, the lines whose height or width changed since they were read.
type FullRead = "all" | "resized" | null;

// The content's width and the editor's default sizes: a change of any may move every line's
// first visual end.
function layoutKey(view: EditorView): string {
  return `${view.contentDOM.clientWidth}:${view.defaultLineHeight}:${view.defaultCharacterWidth}:${view.scaleX}`;
}

class WrapFoldMeasure {
  private fullDue: FullRead = "all";
  // The layout and the drawn lines' heights at the last read: a height change the library reports
  // (its own estimates corrected, say) leaves a line of the same height and width as it wrapped.
  private readLayout = "";
  private readHeights = new Map<number, number>();
  // Where the first visual line of each wrapped line read ended, by line start, for the lines
  // that edits have left alone up to that end: typing further on in such a line is checked
  // against it instead of searched for again.
  private firstEnds = new Map<number, number>();
  private destroyed = false;
  // What edits touched since the lines there were last measured: such a line may keep its start
  // in the state (see `foldStarts`), but it has to be measured again.
  private touched: { from: number; to: number }[] = [];
  // Starts of drawn lines tall enough to wrap that had no fold start when last measured (a
  // heading's large type, say): like a kept start, they wait for an edit or a full measure.
  private startless = new Set<number>();
  // Set by a read until its write: the library measures the layout before the reads of a measure
  // cycle and tells the plugins of what changed between the two, so a change it reports then is
  // already in that read (a key typed into a wrapped line has the library report the line's
  // height, measured anew, every time).
  private readPending = false;
  // Cancels the wait for a new view's first frame, while it lasts.
  private cancelWait: (() => void) | null = null;
  // The measure that waits for a pause in typing, and the viewport the last update left.
  private pauseTimer: ReturnType<typeof setTimeout> | null = null;
  private viewport: { from: number; to: number };

  constructor(private readonly view: EditorView) {
    this.viewport = { ...view.viewport };
    // A new view without folds is measured once its first frame is drawn: nothing in that frame
    // needs the measure but the fold markers, and the library's own measuring has settled by then.
    // With folds the measure comes first, so that no fold shows unfitted.
    if (foldedRanges(view.state).size > 0) this.schedule();
    else this.waitForFirstFrame();
  }

  private waitForFirstFrame(): void {
    const win = this.view.dom.ownerDocument.defaultView ?? window;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = win.requestAnimationFrame(() => {
      // A task queued in the frame runs after that frame is drawn.
      timer = win.setTimeout(() => {
        this.cancelWait = null;
        this.schedule();
      }, 0);
    });
    this.cancelWait = () => {
      win.cancelAnimationFrame(frame);
      win.clearTimeout(timer);
    };
  }

  update(update: ViewUpdate): void {
    const config = update.state.facet(wrapFoldConfig);
    const folded = update.transactions.some((tr) => tr.effects.some((e) => e.is(foldEffect) || e.is(unfoldEffect)));
    // An edit changes the wrapping of the lines it touched only, which are measured again; a
    // measured change of the width or of the line heights may have moved any line's first
    // visual end.
    const measured =
      !update.docChanged &&
      (update.geometryChanged || update.heightChanged) &&
      !(this.readPending && update.transactions.length === 0);
    if (folded || config.remeasure?.(update)) this.fullDue = "all";
    else if (measured) this.fullDue ??= "resized";
    if (update.docChanged) {
      if (this.readHeights.size > 0) {
        this.readHeights = new Map(
          [...this.readHeights].map(([pos, height]) => [update.changes.mapPos(pos, -1), height]),
        );
      }
      this.startless = new Set([...this.startless].map((pos) => update.changes.mapPos(pos, -1)));
      if (this.firstEnds.size > 0) {
        const ends = new Map<number, number>();
        for (const [from, end] of this.firstEnds) {
          if (!update.changes.touchesRange(from, end))
            ends.set(update.changes.mapPos(from, -1), update.changes.mapPos(end, -1));
        }
        this.firstEnds = ends;
      }
      this.touched = mapRanges(this.touched, update.changes);
      update.changes.iterChangedRanges((_fromA, _toA, from, to) => {
        // Keys typed in one place grow one range rather than add one each, which every later
        // edit would map again until the next measure.
        const last = this.touched[this.touched.length - 1];
        if (last && from <= last.to && to >= last.from) {
          last.from = Math.min(last.from, from);
          last.to = Math.max(last.to, to);
        } else {
          this.touched.push({ from, to });
        }
      });
    }
    const oldViewport = this.viewport;
    this.viewport = { ...update.view.viewport };
    if (this.cancelWait) return;
    if (this.fullDue || (update.viewportChanged && !movedWithText(update, oldViewport))) this.schedule();
    else if (update.docChanged) {
      const { from, to } = update.view.viewport;
      const foldInView =
        touchesFold(update.startState, oldViewport.from, oldViewport.to) || touchesFold(update.state, from, to);
      if (!foldInView && this.typedPastFirstEnds(update)) this.scheduleAfterPause();
      else this.schedule();
    }
  }

  // Whether every edit lies in one line, past the first visual end of a wrapped line or in a line
  // that did not wrap: its first visual line stays as it was, save in rare cases (a word at the
  // end grown too long for a row, a link completed across it), so the measure, which reads the
  // line's layout, can wait for a pause instead of taking time from the key's own frame. A line
  // that starts to wrap has its new height reported, which is measured at once.
  private typedPastFirstEnds(update: ViewUpdate): boolean {
    const { doc } = update.state;
    let past = true;
    update.changes.iterChangedRanges((_fromA, _toA, from, to) => {
      if (!past) return;
      const line = doc.lineAt(from);
      if (to > line.to) past = false;
      else if (this.readHeights.has(line.from)) {
        const end = this.firstEnds.get(line.from);
        past = end !== undefined && from > end;
      }
    });
    return past;
  }

  private schedule(): void {
    this.clearPause();
    this.view.requestMeasure<Measured>({
      key: this,
      read: (view) => this.read(view),
      write: (measured) => this.write(measured),
    });
  }

  private scheduleAfterPause(): void {
    this.clearPause();
    this.pauseTimer = setTimeout(() => {
      this.pauseTimer = null;
      if (!this.destroyed) this.schedule();
    }, typingPauseMs);
  }

  private clearPause(): void {
    if (this.pauseTimer === null) return;
    clearTimeout(this.pauseTimer);
    this.pauseTimer = null;
  }

  // Re-fits a fold that starts inside a drawn line; answers the move, or null when it stays.
  private refit(
    line: Line,
    fold: { from: number; to: number },
    alone: boolean,
    ranges: KeptRange[],
    textStart: number,
  ): Move | null {
    const { view } = this;
    const element = lineElement(view, line);
    if (!element) return null;
    const style = getComputedStyle(element);
    const ownHeight = parseFloat(style.lineHeight) || view.defaultLineHeight;
    if (view.lineBlockAt(line.from).height > wrapsAbove * ownHeight) {
      const end = Math.min(firstVisualEnd(view, line), fold.from);
      const start = foldStartBefore(line.text, line.from, textStart, end, ranges);
      return start !== null && start < fold.from ? { fold, start } : null;
    }
    if (fold.from === line.to) return null;
    const markers = element.querySelectorAll(".cm-foldPlaceholder");
    const marker = markers[markers.length - 1];
    if (!marker) return null;
    const scale = view.scaleX || 1;
    const contentRight = element.getBoundingClientRect().right - (parseFloat(style.paddingRight) || 0);
    const lineFont = parseFloat(style.fontSize) || 1;
    const contentFont = parseFloat(getComputedStyle(view.contentDOM).fontSize) || lineFont;
    const charWidth = (view.defaultCharacterWidth * lineFont) / contentFont;
    const room = Math.floor((contentRight - marker.getBoundingClientRect().right) / scale / charWidth) - foldMarkerRoom;
    if (room < foldMarkerRoom) return null;
    const forward = foldStartForward(line.text, line.from, fold.from, room, ranges);
    if (forward === "end") return { fold, start: fold.to > line.to && !alone ? line.to : null };
    return forward === null ? null : { fold, start: forward };
  }

  private read(view: EditorView): Measured {
    const { state } = view;
    const due = this.fullDue;
    this.fullDue = null;
    const layout = layoutKey(view);
    const resizedOnly = due === "resized" && layout === this.readLayout;
    const heightsBefore = this.readHeights;
    const heights = new Map<number, number>();
    this.readLayout = layout;
    this.readHeights = heights;
    const config = state.facet(wrapFoldConfig);
    const current = state.field(foldStarts, false) ?? new Map<number, number>();
    const starts = new Map<number, number>();
    const moves: Move[] = [];
    const seen = new Set<number>();
    const touched = this.touched;
    const wasTouched = (line: Line) => touched.some((range) => range.from <= line.to && range.to >= line.from);
    // The touched lines read here are measured now; the others wait until they are drawn.
    this.touched = touched.filter(
      (range) => !view.visibleRanges.some(({ from, to }) => from <= range.from && range.to <= to),
    );
    const wasStartless = this.startless;
    const startless = new Set<number>();
    this.startless = startless;
    const endsBefore = this.firstEnds;
    const ends = new Map<number, number>();
    this.firstEnds = ends;
    const readLines = (from: number, to: number, folds: boolean) => {
      for (let pos = from; pos <= to;) {
        const line = state.doc.lineAt(pos);
        pos = line.to + 1;
        if (line.length === 0 || seen.has(line.number)) continue;
        seen.add(line.number);
        if (folds) {
          const alone = config.alone(state, line);
          const fold = foldInside(state, line, alone);
          if (fold) {
            const move = this.refit(line, fold, alone, keptRanges(view, line), config.textStart(state, line));
            if (move) moves.push(move);
            continue;
          }
        }
        const height = view.lineBlockAt(line.from).height;
        if (height < wrapsAbove * view.defaultLineHeight) continue;
        heights.set(line.from, height);
        const full = due === "all" || (due === "resized" && !(resizedOnly && heightsBefore.get(line.from) === height));
        const kept = current.get(line.from);
        const endBefore = endsBefore.get(line.from);
        if (!full && (kept !== undefined || wasStartless.has(line.from)) && !wasTouched(line)) {
          if (kept !== undefined) starts.set(line.from, kept);
          else startless.add(line.from);
          if (endBefore !== undefined) ends.set(line.from, endBefore);
          continue;
        }
        // A new layout has every line searched; an edit after a line's first visual end leaves
        // it there unless the line now wraps elsewhere.
        const end =
          !full && endBefore !== undefined && endsFirstVisualLine(view, line, endBefore)
            ? endBefore
            : firstVisualEnd(view, line);
        ends.set(line.from, end);
        const start = foldStartBefore(line.text, line.from, config.textStart(state, line), end, keptRanges(view, line));
        if (start !== null) starts.set(line.from, start);
        else startless.add(line.from);
      }
    };
    if (touchesFold(state, view.viewport.from, view.viewport.to)) {
      for (const { from, to } of view.visibleRanges) readLines(from, to, true);
    } else {
      // Without folds in view no line holds one, a line lower than a wrapped one is skipped
      // above, and so is every line of a block that low: only the lines of taller blocks need
      // reading.
      for (const block of view.viewportLineBlocks) {
        if (block.height < wrapsAbove * view.defaultLineHeight) continue;
        for (const { from, to } of view.visibleRanges) {
          if (from <= block.to && to >= block.from)
            readLines(Math.max(from, block.from), Math.min(to, block.to), false);
        }
      }
    }
    this.readPending = true;
    return { state, starts, moves };
  }

  private write({ state, starts, moves }: Measured): void {
    this.readPending = false;
    const current = state.field(foldStarts, false);
    const same =
      current !== undefined &&
      current.size === starts.size &&
      [...starts].every(([line, start]) => current.get(line) === start);
    if (moves.length === 0 && same) return;
    queueMicrotask(() => {
      const { view } = this;
      if (this.destroyed) return;
      if (view.composing) {
        this.fullDue = "all";
        return;
      }
      if (view.state !== state) {
        this.fullDue = "all";
        this.schedule();
        return;
      }
      const effects: StateEffect<unknown>[] = [setFoldStarts.of(starts)];
      for (const { fold, start } of moves) {
        effects.push(unfoldEffect.of(fold));
        if (start !== null) effects.push(foldEffect.of({ from: start, to: fold.to }));
      }
      view.dispatch({ effects, annotations: [layoutOnly.of(true), Transaction.addToHistory.of(false)] });
    });
  }

  destroy(): void {
    this.destroyed = true;
    this.cancelWait?.();
    this.clearPause();
  }
}

const wrapFoldMeasure = ViewPlugin.fromClass(WrapFoldMeasure);

/**
 * Wrap folds: the fold starts, the fold service that answers with them, the fold placeholder
 * and the plugin that measures the drawn lines.
 */
export function wrapFolds(config: WrapFoldConfig): Extension {
  return [wrapFoldConfig.of(config), foldStarts, noteLinkIndex, wrapFoldService, placeholder, wrapFoldMeasure];
}
