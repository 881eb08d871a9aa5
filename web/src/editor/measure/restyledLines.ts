// Which lines of a note edits may have changed the look of. Besides the edited lines, a line's
// look reads the line pass (pills, fences, headings), which says itself what it read again, and
// the syntax tree, which edits change within the top-level blocks around them, before and after
// the edits: an opened fence, two paragraphs merged or text typed under a paragraph reach lines
// the edits never touched, and none of them reaches past those blocks. The tree is read once
// for a whole stretch of typing, not on each key: it compares the tree before the first edit
// with the tree of now, over the edits composed into one.
import { syntaxTree } from "@codemirror/language";
import type { ChangeDesc, ChangeSet, EditorState, Text, Transaction } from "@codemirror/state";
import type { Tree } from "@lezer/common";
import { linesReadAgain } from "../lines";

/** A stretch of a text, from the start of its first line to the end of its last. */
export interface Stretch {
  from: number;
  to: number;
}

/**
 * The stretch of `doc` covered by the top-level blocks of `tree` that hold or touch the lines
 * from `from` to `to` (a block that ends on the line before may take those lines in). Past the
 * end of a tree parsed only part of the way nothing is known: there the stretch runs from the
 * tree's last block to the end of the text.
 */
function blocksAround(tree: Tree, doc: Text, from: number, to: number): Stretch {
  const top = tree.topNode;
  let start = doc.lineAt(Math.min(from, tree.length)).from;
  let end = doc.lineAt(to).to;
  const before = top.childBefore(start + 1);
  if (before && before.to >= start - 1) start = Math.min(start, before.from);
  const after = top.childAfter(Math.max(0, end - 1));
  if (after && after.from <= end + 1) end = Math.max(end, after.to);
  if (end >= tree.length && tree.length < doc.length) end = doc.length;
  return { from: doc.lineAt(start).from, to: doc.lineAt(Math.min(end, doc.length)).to };
}

/**
 * The lines of the new text that the line pass read again after the transaction, which are
 * those whose pill, fence or heading may have changed; null when the pass was not carried over
 * and every line must be taken as changed.
 */
export function linesReadAgainBy(tr: Transaction): Stretch | null {
  const again = linesReadAgain(tr.startState.doc, tr.state.doc);
  return again && { from: tr.state.doc.line(again.fromLine).from, to: tr.state.doc.line(again.toLine).to };
}

/** Edits since a text and its tree: the changes from it to the current text, all in one. */
export interface Edits {
  doc: Text;
  tree: Tree;
  changes: ChangeSet;
}

/** The edits of `tr` added to `edits` (null: none yet). */
export function withEdits(edits: Edits | null, tr: Transaction): Edits {
  if (!edits) return { doc: tr.startState.doc, tree: syntaxTree(tr.startState), changes: tr.changes };
  return { ...edits, changes: edits.changes.compose(tr.changes) };
}

/**
 * The lines of `state`, the text after the edits, that the edits may have restyled through the
 * syntax tree, as one stretch; none when the edits undid each other.
 */
export function linesRestyledBy(edits: Edits, state: EditorState): Stretch[] {
  const { doc, tree, changes } = edits;
  const newTree = syntaxTree(state);
  let from = state.doc.length;
  let to = 0;
  changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    const before = blocksAround(tree, doc, fromA, toA);
    const after = blocksAround(newTree, state.doc, fromB, toB);
    from = Math.min(from, changes.mapPos(before.from, -1), after.from);
    to = Math.max(to, changes.mapPos(before.to, 1), after.to);
  });
  return from > to ? [] : [{ from: state.doc.lineAt(from).from, to: state.doc.lineAt(to).to }];
}

/** The stretches moved through `changes`, each still from a line's start to a line's end. */
export function mapStretches(stretches: readonly Stretch[], changes: ChangeDesc, doc: Text): Stretch[] {
  return stretches.map((stretch) => {
    const from = changes.mapPos(stretch.from, -1);
    const to = Math.max(from, changes.mapPos(stretch.to, 1));
    return { from: doc.lineAt(from).from, to: doc.lineAt(to).to };
  });
}

/** The stretches sorted, those that overlap or touch made one. */
export function mergedStretches(stretches: readonly Stretch[]): Stretch[] {
  const merged: Stretch[] = [];
  for (const { from, to } of [...stretches].sort((a, b) => a.from - b.from)) {
    const last = merged[merged.length - 1];
    if (last && from <= last.to + 1) last.to = Math.max(last.to, to);
    else merged.push({ from, to });
  }
  return merged;
}

/** The line numbers the stretches cover, as sorted ranges [first, last] that neither overlap nor touch. */
export function lineRanges(doc: Text, stretches: readonly Stretch[]): [number, number][] {
  const wholeLines = stretches.map(({ from, to }) => ({ from: doc.lineAt(from).from, to: doc.lineAt(to).to }));
  return mergedStretches(wholeLines).map(({ from, to }) => [doc.lineAt(from).number, doc.lineAt(to).number]);
}
