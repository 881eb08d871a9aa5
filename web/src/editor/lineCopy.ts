// An off-screen copy of one line as the editor would draw it: the line decorations' classes and
// styles, the syntax highlighting's spans, the widgets with their own elements, and no text
// where a decoration replaces it. Mark decorations are left out: they do not change the layout.
// The highlighting is read for many lines at once: each reading walks the syntax tree from its
// top through every block before the lines, which, line by line, made copying a long note's
// lines walk the tree once per line.
import type { Line } from "@codemirror/state";
import type { syntaxTree } from "@codemirror/language";
import { highlightTree, type Highlighter } from "@lezer/highlight";
import { Decoration, type DecorationSet, type EditorView, type WidgetType } from "@codemirror/view";

type Tree = ReturnType<typeof syntaxTree>;

const lineSide = Decoration.line({}).startSide;

/** A stretch of text and the highlighting classes it is drawn with. */
export interface HighlightSpan {
  from: number;
  to: number;
  classes: string;
}

/** The highlighting of the text from `from` to `to`, read from `tree` in one walk; spans in order. */
export function highlightSpans(tree: Tree, highlighter: Highlighter, from: number, to: number): HighlightSpan[] {
  const spans: HighlightSpan[] = [];
  highlightTree(tree, highlighter, (start, end, classes) => void spans.push({ from: start, to: end, classes }), from, to);
  return spans;
}

// The spans of `spans` (in order, apart) that reach into the text from `from` to `to`.
function spansOver(spans: readonly HighlightSpan[], from: number, to: number): readonly HighlightSpan[] {
  let low = 0;
  let high = spans.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (spans[middle]!.to <= from) low = middle + 1;
    else high = middle;
  }
  let end = low;
  while (end < spans.length && spans[end]!.from < to) end++;
  return spans.slice(low, end);
}

interface Point {
  from: number;
  to: number;
  widget: WidgetType | null;
}

function decorationParts(sets: readonly DecorationSet[], line: Line): { classes: string[]; styles: string[]; points: Point[] } {
  const classes: string[] = [];
  const styles: string[] = [];
  const points: Point[] = [];
  for (const set of sets) {
    set.between(line.from, line.to, (from, to, deco) => {
      if (!deco.point) return;
      if (deco.startSide === lineSide) {
        if (from !== line.from) return;
        const options = deco.spec as { class?: string; attributes?: Record<string, string> };
        if (options.class) classes.push(options.class);
        if (options.attributes?.class) classes.push(options.attributes.class);
        if (options.attributes?.style) styles.push(options.attributes.style);
        return;
      }
      const widget = (deco.spec as { widget?: WidgetType }).widget ?? null;
      if (from < to || widget) points.push({ from: Math.max(from, line.from), to: Math.min(to, line.to), widget });
    });
  }
  points.sort((a, b) => a.from - b.from || a.to - b.to);
  return { classes, styles, points };
}

/**
 * The copy of `line` as a detached element of class "cm-line", highlighted by `highlight`
 * (`highlightSpans` over the line or more, from a tree parsed over it: a tree parsed only part of
 * the way leaves the rest unhighlighted).
 */
export function lineCopy(view: EditorView, line: Line, sets: readonly DecorationSet[], highlight: readonly HighlightSpan[]): HTMLElement {
  const element = document.createElement("div");
  const { classes, styles, points } = decorationParts(sets, line);
  element.className = ["cm-line", ...classes].join(" ");
  if (styles.length > 0) element.setAttribute("style", styles.join("; "));

  const spans = spansOver(highlight, line.from, line.to);

  const text = (from: number, to: number) => {
    let pos = from;
    for (const span of spans) {
      if (span.to <= pos || span.from >= to) continue;
      if (span.from > pos) element.append(view.state.sliceDoc(pos, span.from));
      const styled = document.createElement("span");
      styled.className = span.classes;
      styled.textContent = view.state.sliceDoc(Math.max(pos, span.from), Math.min(to, span.to));
      element.append(styled);
      pos = Math.min(to, span.to);
    }
    if (pos < to) element.append(view.state.sliceDoc(pos, to));
  };

  let pos = line.from;
  for (const point of points) {
    if (point.from < pos) continue;
    text(pos, point.from);
    if (point.widget) element.append(point.widget.toDOM(view));
    pos = Math.max(pos, point.to);
  }
  text(pos, line.to);
  return element;
}
