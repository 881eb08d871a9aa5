// An off-screen copy of one line as the editor would draw it, as markup: the line decorations'
// classes and styles, the syntax highlighting's spans, the widgets' own elements, and no text
// where a decoration replaces it. Mark decorations are left out: they do not change the layout.
// The highlighting is read for many lines at once: each reading walks the syntax tree from its
// top through every block before the lines, which, line by line, made copying a long note's
// lines walk the tree once per line. Markup rather than elements: elements made by script live
// until the script engine collects them, and a long note's copies made that way left the page's
// process holding some 40 MB more long after they were measured.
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
  highlightTree(
    tree,
    highlighter,
    (start, end, classes) => void spans.push({ from: start, to: end, classes }),
    from,
    to,
  );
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

function decorationParts(
  sets: readonly DecorationSet[],
  line: Line,
): { classes: string[]; styles: string[]; points: Point[] } {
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

const escapes: Record<string, string> = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" };
const escaped = (text: string): string => text.replace(/[&<>"]/g, (c) => escapes[c]!);

/** The markup of a widget's element: `toDOM` once for each set of widgets that are equal. */
export type WidgetMarkup = (widget: WidgetType) => string;

/** How many different widgets of one kind a `widgetMarkups` keeps the markup of. */
const widgetsKeptPerKind = 32;

/** A `WidgetMarkup` for `view` that keeps what it made. */
export function widgetMarkups(view: EditorView): WidgetMarkup {
  // Equal widgets draw alike: the editor itself reuses one's element for the other.
  const kept = new Map<unknown, { widget: WidgetType; markup: string }[]>();
  return (widget) => {
    const kind = widget.constructor;
    let known = kept.get(kind);
    if (!known) kept.set(kind, (known = []));
    const same = known.find((entry) => entry.widget.eq(widget));
    if (same) return same.markup;
    const markup = widget.toDOM(view).outerHTML;
    if (known.length < widgetsKeptPerKind) known.push({ widget, markup });
    return markup;
  };
}

/**
 * The markup of the copy of `line`, one element of class "cm-line", highlighted by `highlight`
 * (`highlightSpans` over the line or more, from a tree parsed over it: a tree parsed only part of
 * the way leaves the rest unhighlighted).
 */
export function lineMarkup(
  view: EditorView,
  line: Line,
  sets: readonly DecorationSet[],
  highlight: readonly HighlightSpan[],
  widgetMarkup: WidgetMarkup,
): string {
  const { classes, styles, points } = decorationParts(sets, line);
  const parts = [`<div class="${escaped(["cm-line", ...classes].join(" "))}"`];
  if (styles.length > 0) parts.push(` style="${escaped(styles.join("; "))}"`);
  parts.push(">");

  const spans = spansOver(highlight, line.from, line.to);
  const slice = (from: number, to: number) => escaped(view.state.sliceDoc(from, to));
  const text = (from: number, to: number) => {
    let pos = from;
    for (const span of spans) {
      if (span.to <= pos || span.from >= to) continue;
      if (span.from > pos) parts.push(slice(pos, span.from));
      parts.push(
        `<span class="${escaped(span.classes)}">${slice(Math.max(pos, span.from), Math.min(to, span.to))}</span>`,
      );
      pos = Math.min(to, span.to);
    }
    if (pos < to) parts.push(slice(pos, to));
  };

  let pos = line.from;
  for (const point of points) {
    if (point.from < pos) continue;
    text(pos, point.from);
    if (point.widget) parts.push(widgetMarkup(point.widget));
    pos = Math.max(pos, point.to);
  }
  text(pos, line.to);
  parts.push("</div>");
  return parts.join("");
}
