// The outline as the user sees it: level and heading classes, pill frames with their controls,
// task checkboxes in place of their markers, and hanging indents for lists and indented lines.
// Markers that a control replaces are atomic, so the cursor steps over them.
import { type EditorState, type Extension, type Line, type Range } from "@codemirror/state";
import { foldEffect, syntaxTree, unfoldEffect } from "@codemirror/language";
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from "@codemirror/view";
import {
  changedSpan,
  codeBlocksIn,
  drawnRanges,
  effectiveLevelAt,
  inCodeBlock,
  indentLevelsField,
  isPillCollapsed,
  levelsChangedIn,
  linesReadAgain,
  listItemAt,
  movedWithText,
  noteLinesOf,
  type PillBlock,
  pillEnd,
  pillStats,
  taskAt,
  touchesFold,
  visualColumns,
  withParsedTree,
} from "../lines";
import { PillFoldToggleWidget, PillHeaderWidget, PillStatsWidget } from "./pillWidgets";
import { TaskCheckboxWidget } from "./taskCheckbox";

/** The decorations of a range of lines, and the part of them that the cursor steps over. */
export interface OutlineDecorations {
  decorations: DecorationSet;
  atomic: DecorationSet;
}

const hangingPrefix = Decoration.mark({ class: "cm-hanging-prefix" });
const pillTitle = Decoration.mark({ class: "cm-pill-title" });
const completedText = Decoration.mark({ class: "cm-task-completed-text" });
const hiddenMarker = Decoration.replace({});

function lineDecoration(classes: string[], style: string[]): Decoration | null {
  if (classes.length === 0 && style.length === 0) return null;
  const attributes: Record<string, string> = {};
  if (classes.length) attributes.class = classes.join(" ");
  if (style.length) attributes.style = style.join("; ");
  return Decoration.line({ attributes });
}

function decorateLine(state: EditorState, line: Line, out: Range<Decoration>[], atomic: Range<Decoration>[]): void {
  const lines = noteLinesOf(state.doc);
  const pillIndex = lines.pillOfLine[line.number]!;
  const pill: PillBlock | null = pillIndex >= 0 ? lines.pills[pillIndex]! : null;
  const collapsed = pill !== null && isPillCollapsed(state, pill);
  if (pill && collapsed && line.number !== pill.headerLine) return;

  const classes: string[] = [];
  const style: string[] = [];
  const level = effectiveLevelAt(state, line);
  if (level > 0) classes.push(`cm-indent-${level}`);
  const heading = lines.headingLevels[line.number] ?? 0;
  if (heading > 0) classes.push(`cm-heading-${heading}`);

  const isHeader = pill !== null && pill.headerLine === line.number;
  if (pill) {
    const hasBody = pill.lastLine > pill.headerLine;
    classes.push(isHeader ? "cm-pill-header" : "cm-pill-body");
    if (line.number === pill.lastLine) classes.push("cm-pill-last");
    if (isHeader) {
      if (hasBody) classes.push("cm-pill-foldable");
      if (collapsed) classes.push("cm-pill-collapsed");
      if (pill.checked) classes.push("cm-pill-checked");
      if (pill.title === "") classes.push("cm-pill-empty-title");
    } else if (pill.checked) {
      classes.push("cm-pill-checked-body");
    }
    if (isHeader) {
      const main = state.selection.main;
      const showPlaceholder = pill.title === "" && !(main.empty && main.head === pill.titleFrom);
      const header = Decoration.replace({ widget: new PillHeaderWidget(pill.checked, collapsed, showPlaceholder) });
      out.push(header.range(pill.markerFrom, pill.prefixTo));
      atomic.push(header.range(pill.markerFrom, pill.prefixTo));
      if (pill.title !== "") out.push(pillTitle.range(pill.titleFrom, pill.headerTo));
      if (hasBody) {
        const end = pillEnd(state, pill);
        if (collapsed)
          out.push(Decoration.widget({ widget: new PillStatsWidget(pillStats(state, pill)), side: 1 }).range(line.to));
        out.push(
          Decoration.widget({
            widget: new PillFoldToggleWidget(collapsed, pill.headerFrom, pill.headerTo, end),
            side: 2,
          }).range(line.to),
        );
      }
    }
  }

  const task = isHeader ? null : taskAt(state, line);
  if (task) {
    classes.push("cm-task-line");
    if (task.checked) classes.push("cm-task-checked");
    style.push(`--task-source-indent: ${visualColumns(task.indent)}ch`);
    if (task.checked && task.to < line.to) out.push(completedText.range(task.to, line.to));
    out.push(hiddenMarker.range(line.from, task.to));
    atomic.push(hiddenMarker.range(line.from, task.to));
    out.push(Decoration.widget({ widget: new TaskCheckboxWidget(task.checked), side: -1 }).range(task.to));
  } else {
    const item = isHeader ? null : listItemAt(state, line);
    if (item) {
      classes.push("cm-list-line");
      style.push(`--list-prefix-width: ${visualColumns(state.doc.sliceString(line.from, item.to))}ch`);
      out.push(hangingPrefix.range(line.from, item.to));
    } else {
      const blanks = /^[ \t]*/.exec(line.text)![0];
      if (blanks.length > 0 && !inCodeBlock(state, line)) {
        classes.push("cm-leading-indent-line");
        style.push(`--source-indent-width: ${visualColumns(blanks)}ch`);
        out.push(hangingPrefix.range(line.from, line.from + blanks.length));
      }
    }
  }

  const decoration = lineDecoration(classes, style);
  if (decoration) out.push(decoration.range(line.from));
}

/**
 * The outline decorations of the lines that the ranges touch, from the syntax tree parsed so far;
 * with `parseAhead`, the tree is first parsed over each line (for lines that are not drawn, which
 * no tree update redraws).
 */
export function buildOutlineDecorations(
  state: EditorState,
  ranges: readonly { from: number; to: number }[],
  { parseAhead = false }: { parseAhead?: boolean } = {},
): OutlineDecorations {
  return parseAhead ? decorationsOf(state, ranges) : withParsedTree(() => decorationsOf(state, ranges));
}

function decorationsOf(state: EditorState, ranges: readonly { from: number; to: number }[]): OutlineDecorations {
  const out: Range<Decoration>[] = [];
  const atomic: Range<Decoration>[] = [];
  const done = new Set<number>();
  for (const { from, to } of ranges) {
    for (let pos = from; pos <= to;) {
      const line = state.doc.lineAt(pos);
      if (!done.has(line.number)) {
        done.add(line.number);
        decorateLine(state, line, out, atomic);
      }
      if (line.to >= to) break;
      pos = line.to + 1;
    }
  }
  return { decorations: Decoration.set(out, true), atomic: Decoration.set(atomic, true) };
}

function foldsChanged(update: ViewUpdate): boolean {
  return update.transactions.some((tr) => tr.effects.some((e) => e.is(foldEffect) || e.is(unfoldEffect)));
}

type Span = { from: number; to: number };

const within = (pos: number, span: Span) => pos >= span.from && pos <= span.to;

// The last reading per tree: an update reads the new tree, which the next one reads as the old.
const codeBlocksRead = new WeakMap<object, { from: number; to: number; blocks: number[] }>();

// The code blocks over a viewport, or null while the tree does not reach its end yet.
function codeBlocksOver(state: EditorState, viewport: Span): number[] | null {
  const tree = syntaxTree(state);
  if (tree.length < viewport.to) return null;
  const read = codeBlocksRead.get(tree);
  if (read && read.from === viewport.from && read.to === viewport.to) return read.blocks;
  const blocks = codeBlocksIn(tree, viewport.from, viewport.to);
  codeBlocksRead.set(tree, { from: viewport.from, to: viewport.to, blocks });
  return blocks;
}

/**
 * The lines (as spans of the new text) whose decorations an update may have changed, when all
 * the others can keep theirs, moved with the text; null when every drawn line is built again.
 * Besides its own text, a line's decorations read its pill and heading (the line pass reads
 * again every line whose reading may change), its level, the code blocks around it, the folds,
 * and for a pill header the cursor and the header's position.
 */
function linesToRedraw(update: ViewUpdate, oldViewport: Span): Span[] | null {
  const { state, startState, view, changes } = update;
  const viewport = view.viewport;
  if (!movedWithText(update, oldViewport) || foldsChanged(update) || levelsChangedIn(update)) return null;
  if (touchesFold(startState, oldViewport.from, oldViewport.to) || touchesFold(state, viewport.from, viewport.to))
    return null;
  const old = startState.selection.main;
  const now = state.selection.main;
  if (
    ![old.anchor, old.head].every((pos) => within(pos, oldViewport)) ||
    ![now.anchor, now.head].every((pos) => within(pos, viewport))
  )
    return null;
  // Code blocks that end before the first changed line are read from the lines above it alone:
  // only those from that line on can differ (a block grown into the line reaches it).
  const span = changedSpan(changes);
  const firstA = span ? Math.max(oldViewport.from, startState.doc.lineAt(span.fromA).from) : oldViewport.from;
  const firstB = span ? Math.max(viewport.from, state.doc.lineAt(span.fromB).from) : viewport.from;
  const before = codeBlocksOver(startState, { from: firstA, to: oldViewport.to });
  const after = codeBlocksOver(state, { from: firstB, to: viewport.to });
  if (!before || !after || before.length !== after.length) return null;
  if (before.some((pos, i) => changes.mapPos(pos, i % 2 === 0 ? -1 : 1) !== after[i])) return null;
  const spans: Span[] = [];
  const lineOf = (pos: number) => state.doc.lineAt(pos);
  for (const pos of [changes.mapPos(old.head), now.head]) spans.push(lineOf(pos));
  if (span) {
    const again = linesReadAgain(startState.doc, state.doc);
    if (!again) return null;
    spans.push({ from: state.doc.line(again.fromLine).from, to: state.doc.line(again.toLine).to });
    // A pill header's fold button holds the pill's positions, which an edit before it moved.
    for (const pill of noteLinesOf(state.doc).pills) {
      if (pill.headerFrom <= viewport.to && pill.headerTo >= viewport.from && pillEnd(state, pill) >= span.fromB)
        spans.push(lineOf(pill.headerFrom));
    }
  }
  // Only the drawn lines have decorations; a long stretch read again is cut to them.
  return spans
    .filter((span) => span.to >= viewport.from && span.from <= viewport.to)
    .map((span) => ({
      from: lineOf(Math.max(span.from, viewport.from)).from,
      to: lineOf(Math.min(span.to, viewport.to)).to,
    }));
}

class OutlinePlugin {
  decorations: DecorationSet;
  atomic: DecorationSet;
  private viewport: Span;

  constructor(view: EditorView) {
    ({ decorations: this.decorations, atomic: this.atomic } = buildOutlineDecorations(view.state, drawnRanges(view)));
    this.viewport = { from: view.viewport.from, to: view.viewport.to };
  }

  update(update: ViewUpdate): void {
    const oldViewport = this.viewport;
    this.viewport = { from: update.view.viewport.from, to: update.view.viewport.to };
    if (
      !update.docChanged &&
      !update.viewportChanged &&
      !update.selectionSet &&
      !foldsChanged(update) &&
      syntaxTree(update.startState) === syntaxTree(update.state) &&
      update.startState.field(indentLevelsField, false) === update.state.field(indentLevelsField, false)
    ) {
      return;
    }
    const spans = linesToRedraw(update, oldViewport);
    if (!spans) {
      ({ decorations: this.decorations, atomic: this.atomic } = buildOutlineDecorations(
        update.state,
        drawnRanges(update.view),
      ));
      return;
    }
    if (spans.length === 0) return;
    // The lines are drawn again as a whole: their old decorations all start inside them.
    const built = buildOutlineDecorations(update.state, spans);
    const filterFrom = Math.min(...spans.map((span) => span.from));
    const filterTo = Math.max(...spans.map((span) => span.to));
    const keep = (from: number) => !spans.some((span) => within(from, span));
    const redraw = (set: DecorationSet, fresh: DecorationSet) => {
      const add: Range<Decoration>[] = [];
      fresh.between(0, update.state.doc.length, (from, to, value) => void add.push(value.range(from, to)));
      const moved = set.map(update.changes);
      const old: Range<Decoration>[] = [];
      moved.between(filterFrom, filterTo, (from, to, value) => void (keep(from) || old.push(value.range(from, to))));
      // A key typed into a line's text leaves its decorations as they were, moved.
      if (
        old.length === add.length &&
        old.every((range, i) => range.from === add[i]!.from && range.to === add[i]!.to && range.value.eq(add[i]!.value))
      )
        return moved;
      return moved.update({ filter: keep, filterFrom, filterTo, add, sort: true });
    };
    this.decorations = redraw(this.decorations, built.decorations);
    this.atomic = redraw(this.atomic, built.atomic);
  }
}

/** The plugin that draws the outline; its `decorations` and `atomic` are the drawn sets. */
export const outlinePlugin = ViewPlugin.fromClass(OutlinePlugin, {
  decorations: (plugin) => plugin.decorations,
  provide: (plugin) => EditorView.atomicRanges.of((view) => view.plugin(plugin)?.atomic ?? Decoration.none),
});

/** The outline decorations of the visible lines and of the selection's lines. */
export const outlineDecorations: Extension = outlinePlugin;
