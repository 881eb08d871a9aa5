// The decorations that the link index gives the drawn lines (file links, images), kept across
// updates as the library keeps its own: a key reads again only the stretch it typed in, and a
// cursor move that leaves the same lines drawn keeps the set.
import type { EditorState, Range } from "@codemirror/state";
import { foldedRanges } from "@codemirror/language";
import type { Decoration, DecorationSet, EditorView, ViewUpdate } from "@codemirror/view";
import { drawnRanges } from "../lines";
import { linksMayHaveChanged, noteLinkIndex } from "./noteLinkIndex";

type Span = { from: number; to: number };

/** Builds the decorations of the links that touch `within`. */
export type LinkDecorations = (state: EditorState, within: readonly Span[]) => DecorationSet;

function foldsChanged(update: ViewUpdate): boolean {
  return foldedRanges(update.startState) !== foldedRanges(update.state);
}

function sameRanges(a: readonly Span[], b: readonly Span[]): boolean {
  return a.length === b.length && a.every((range, i) => range.from === b[i]!.from && range.to === b[i]!.to);
}

/**
 * The part of the new text whose drawn links an edit may have changed, when the links outside
 * it are the old ones moved with the text: the same lines drawn (moved), no folds, and the link
 * index read again only there. Null when every drawn link is read again.
 */
function editedSpan(update: ViewUpdate, oldRanges: readonly Span[], ranges: readonly Span[]): Span | null {
  if (!update.docChanged || foldsChanged(update) || foldedRanges(update.state).size > 0) return null;
  const moved = oldRanges.map(({ from, to }) => ({
    from: update.changes.mapPos(from, -1),
    to: update.changes.mapPos(to, 1),
  }));
  if (!sameRanges(moved, ranges)) return null;
  return update.state.field(noteLinkIndex).changedSince(update.startState.field(noteLinkIndex));
}

// Lines this long in all are read for links rather than looked through for "](".
const longestLookedThrough = 10_000;

/** What every drawn link holds: "](" between its label and its destination. */
export const linkMarks: readonly string[] = ["]("];

/**
 * Whether the lines of `within` may hold a drawn link: one of `marks` (each drawn link holds
 * one, and lies in one line) stands in them. Most keys are typed in stretches without one,
 * where reading the links again from the tree would find nothing.
 */
export function mayHoldLink(state: EditorState, within: readonly Span[], marks = linkMarks): boolean {
  const lines = within.map(({ from, to }) => ({ from: state.doc.lineAt(from).from, to: state.doc.lineAt(to).to }));
  if (lines.reduce((length, { from, to }) => length + to - from, 0) > longestLookedThrough) return true;
  return lines.some(({ from, to }) => {
    const text = state.sliceDoc(from, to);
    return marks.some((mark) => text.includes(mark));
  });
}

/** The decorations of the drawn lines, moved with each update and read again where it changed. */
export class DrawnLinks {
  decorations: DecorationSet;
  private ranges: Span[];

  constructor(
    view: EditorView,
    private readonly build: LinkDecorations,
    private readonly marks = linkMarks,
  ) {
    this.ranges = drawnRanges(view);
    this.decorations = build(view.state, this.ranges);
  }

  /** Takes in an update; with `anew`, every drawn link is read again. */
  update(update: ViewUpdate, anew = false): void {
    const textChanged = anew || linksMayHaveChanged(update) || foldsChanged(update);
    if (!textChanged && !update.viewportChanged && !update.selectionSet) return;
    // Opening a note moves the viewport and sets the selection a few times while the same
    // lines stay drawn: those links were read already and keep their set.
    const ranges = drawnRanges(update.view);
    if (!textChanged && sameRanges(ranges, this.ranges)) return;
    const span = textChanged && !anew ? editedSpan(update, this.ranges, ranges) : null;
    this.decorations = span ? this.redrawn(update, span, ranges) : this.build(update.view.state, ranges);
    this.ranges = ranges;
  }

  // The old set moved with the edit, with the links touching `span` read again.
  private redrawn(update: ViewUpdate, span: Span, ranges: readonly Span[]): DecorationSet {
    const within = ranges
      .map(({ from, to }) => ({ from: Math.max(from, span.from), to: Math.min(to, span.to) }))
      .filter(({ from, to }) => from <= to);
    const add: Range<Decoration>[] = [];
    if (within.length && mayHoldLink(update.state, within, this.marks)) {
      this.build(update.state, within).between(
        0,
        update.state.doc.length,
        (from, to, value) => void add.push(value.range(from, to)),
      );
    }
    return this.decorations.map(update.changes).update({
      filterFrom: span.from,
      filterTo: span.to,
      filter: (from, to) => to < span.from || from > span.to,
      add,
    });
  }
}
