// Which lines of a note an edit may have changed the look of. Besides the edited lines, a line's
// look reads the line pass (pills, fences, headings), which says itself what it read again, and
// the syntax tree, which an edit changes within the top-level blocks around it, before and after
// the edit: an opened fence, two paragraphs merged or a line underlined into a heading reach lines
// the edit never touched, and none of them reaches past those blocks.
import { syntaxTree } from "@codemirror/language";
import type { ChangeDesc, Text, Transaction } from "@codemirror/state";
import type { Tree } from "@lezer/common";
import { linesReadAgain } from "./noteLines";

/** A stretch of a text, from the start of its first line to the end of its last. */
export interface Stretch {
  from: number;
  to: number;
}

/**
 * The stretch of `doc` covered by the top-level blocks of `tree` that hold or touch the lines
 * from `from` to `to` (a block that ends on the line before may take those lines in); null when
 * the tree does not reach `from`. Past the end of a tree parsed only part of the way nothing is
 * known, so there the stretch runs to the end of the text.
 */
export function blocksAround(tree: Tree, doc: Text, from: number, to: number): Stretch | null {
  if (tree.length < from) return null;
  let start = doc.lineAt(from).from;
  let end = doc.lineAt(to).to;
  const top = tree.topNode;
  const before = top.childBefore(start + 1);
  if (before && before.to >= start - 1) start = Math.min(start, before.from);
  const after = top.childAfter(Math.max(0, end - 1));
  if (after && after.from <= end + 1) end = Math.max(end, after.to);
  if (end >= tree.length && tree.length < doc.length) end = doc.length;
  return { from: doc.lineAt(start).from, to: doc.lineAt(Math.min(end, doc.length)).to };
}

/**
 * The lines of the new text whose look the transaction may have changed, as one stretch; null
 * when that is not known and every line must be taken as changed.
 */
export function linesRestyledBy(tr: Transaction): Stretch | null {
  const { startState, state, changes } = tr;
  const again = linesReadAgain(startState.doc, state.doc);
  if (!again) return null;
  const doc = state.doc;
  let from = doc.line(again.fromLine).from;
  let to = doc.line(again.toLine).to;
  const oldTree = syntaxTree(startState);
  const newTree = syntaxTree(state);
  let known = true;
  changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    const before = blocksAround(oldTree, startState.doc, fromA, toA);
    const after = blocksAround(newTree, doc, fromB, toB);
    if (!before || !after) {
      known = false;
      return;
    }
    from = Math.min(from, changes.mapPos(before.from, -1), after.from);
    to = Math.max(to, changes.mapPos(before.to, 1), after.to);
  });
  return known ? { from: doc.lineAt(from).from, to: doc.lineAt(to).to } : null;
}

/** The stretches moved through `changes`, each still from a line's start to a line's end. */
export function mapStretches(stretches: readonly Stretch[], changes: ChangeDesc, doc: Text): Stretch[] {
  return stretches.map((stretch) => {
    const from = changes.mapPos(stretch.from, -1);
    const to = Math.max(from, changes.mapPos(stretch.to, 1));
    return { from: doc.lineAt(from).from, to: doc.lineAt(to).to };
  });
}

/** The line numbers the stretches cover, as sorted ranges [first, last] that neither overlap nor touch. */
export function lineRanges(doc: Text, stretches: readonly Stretch[]): [number, number][] {
  const ranges = stretches
    .map(({ from, to }): [number, number] => [doc.lineAt(Math.min(from, doc.length)).number, doc.lineAt(Math.min(to, doc.length)).number])
    .sort((a, b) => a[0] - b[0]);
  const merged: [number, number][] = [];
  for (const range of ranges) {
    const last = merged[merged.length - 1];
    if (last && range[0] <= last[1] + 1) last[1] = Math.max(last[1], range[1]);
    else merged.push([range[0], range[1]]);
  }
  return merged;
}
