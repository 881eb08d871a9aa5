// The measured heights of lines the editor has not drawn, handed to the library as invisible
// widgets at the ends of their lines (a widget's declared height is the least height the library
// gives an undrawn line), and the short-lived markers that make it read changed lines again.
import { StateEffect, StateField, type EditorState, type Range, type Text, type Transaction } from "@codemirror/state";
import { Decoration, EditorView, WidgetType, type DecorationSet } from "@codemirror/view";

/** The measured height of one line, in pixels. */
export class LineHeightEstimate extends WidgetType {
  constructor(readonly height: number) {
    super();
  }

  eq(other: LineHeightEstimate): boolean {
    return other.height === this.height;
  }

  get estimatedHeight(): number {
    return this.height;
  }

  toDOM(): HTMLElement {
    const element = document.createElement("span");
    element.className = "cm-line-height-estimate";
    element.setAttribute("aria-hidden", "true");
    element.dataset.alto = String(this.height);
    return element;
  }
}

// The least height the library counts for an inline widget; a change of such a widget makes
// it rebuild its height information around it.
class RefreshMarker extends WidgetType {
  eq(): boolean {
    return true;
  }

  get estimatedHeight(): number {
    return 5;
  }

  toDOM(): HTMLElement {
    return document.createElement("span");
  }
}

const refreshMarker = Decoration.widget({ widget: new RefreshMarker(), side: 1 });

/** Replaces every height estimate. */
export const setEstimates = StateEffect.define<DecorationSet>();

/** Replaces the refresh markers. */
export const setRefreshMarkers = StateEffect.define<DecorationSet>();

/** The estimate of a line: a widget placed after the line's text. */
export function estimateAt(lineEnd: number, height: number): Range<Decoration> {
  return Decoration.widget({ widget: new LineHeightEstimate(height), side: 1 }).range(lineEnd);
}

/**
 * Refresh markers around the lines that start at `lineStarts`: at the end of the line before
 * each and at its start (for the first line, at the end of the first and the start of the
 * second); none in a one-line text.
 */
export function refreshMarkersAround(doc: Text, lineStarts: Iterable<number>): DecorationSet {
  const positions = new Set<number>();
  if (doc.lines < 2) return Decoration.none;
  for (const from of lineStarts) {
    const line = doc.lineAt(from);
    const at = line.number === 1 ? doc.line(2) : line;
    positions.add(at.from - 1);
    positions.add(at.from);
  }
  return Decoration.set([...positions].sort((a, b) => a - b).map((pos) => refreshMarker.range(pos)));
}

// Estimates stand at line ends, so those of the lines from `lines` are the ones from the first
// line's start to the last line's end; only that stretch is looked at.
function withoutLines(set: DecorationSet, lines: readonly { from: number; to: number }[]): DecorationSet {
  if (lines.length === 0 || set.size === 0) return set;
  const filterFrom = Math.min(...lines.map((line) => line.from));
  const filterTo = Math.max(...lines.map((line) => line.to));
  const inLines = (from: number) => lines.some((line) => from >= line.from && from <= line.to);
  // A key is typed in a drawn line, which has no estimate: most sets have nothing to drop.
  let holds = false;
  set.between(filterFrom, filterTo, (from) => {
    holds = inLines(from);
    return holds ? false : undefined;
  });
  return holds ? set.update({ filterFrom, filterTo, filter: (from) => !inLines(from) }) : set;
}

function withoutHeadLines(set: DecorationSet, state: EditorState): DecorationSet {
  return withoutLines(
    set,
    state.selection.ranges.map((range) => state.doc.lineAt(range.head)),
  );
}

function mapEstimates(set: DecorationSet, tr: Transaction): DecorationSet {
  const doc = tr.state.doc;
  const touched: { from: number; to: number }[] = [];
  tr.changes.iterChangedRanges(
    (_fromA, _toA, fromB, toB) => void touched.push({ from: doc.lineAt(fromB).from, to: doc.lineAt(toB).to }),
  );
  return withoutLines(set.map(tr.changes), touched);
}

/** The height estimates of the lines, kept off the lines that hold a selection head. */
export const estimatesField = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(value, tr) {
    let next = tr.docChanged ? mapEstimates(value, tr) : value;
    let replaced = false;
    for (const effect of tr.effects) {
      if (effect.is(setEstimates)) {
        next = effect.value;
        replaced = true;
      }
    }
    if (tr.docChanged || tr.selection || replaced) next = withoutHeadLines(next, tr.state);
    return next;
  },
  provide: (field) => EditorView.decorations.from(field),
});

/** The refresh markers. */
export const refreshMarkersField = StateField.define<DecorationSet>({
  create: () => Decoration.none,
  update(value, tr) {
    let next = tr.docChanged ? value.map(tr.changes) : value;
    for (const effect of tr.effects) if (effect.is(setRefreshMarkers)) next = effect.value;
    return next;
  },
  provide: (field) => EditorView.decorations.from(field),
});
