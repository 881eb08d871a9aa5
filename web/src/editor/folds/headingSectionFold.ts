// A model heading folds its section: the lines below it at its level or deeper, up to the next
// heading of the same level or higher. The model's levels decide, not the Markdown tree, so a
// heading whose next line is at level 0 has nothing to fold.
import { Prec, StateField, type EditorState, type Line, type Text, type Transaction } from "@codemirror/state";
import { foldService } from "@codemirror/language";
import {
  headingLevelAt,
  indentLevelsField,
  levelsChangedIn,
  linesReadAgain,
  noteLinesOf,
  walkEffectiveLevels,
} from "../lines";

// Whether the lines from `fromLine` to `toLine` are headings of the same levels in both texts.
function sameHeadings(oldDoc: Text, doc: Text, fromLine: number, toLine: number): boolean {
  const before = noteLinesOf(oldDoc).headingLevels;
  const after = noteLinesOf(doc).headingLevels;
  for (let n = fromLine; n <= toLine; n++) if (before[n] !== after[n]) return false;
  return true;
}

// The last line of each heading's section asked for, by heading line: the fold markers ask again
// for every drawn heading whenever the text, the tree or the viewport moves. A section follows
// the lines' levels only, so an edit that leaves every line's level as it was (a key typed inside
// a line) keeps every end; any other keeps the ends of the sections whose reading, from the
// heading down to the line after its last one, lies wholly before or after the lines the line
// pass read again, moved with the line numbers. A heading's whole section is then not walked
// again on every key.
function carriedEnds(ends: Map<number, number>, tr: Transaction): Map<number, number> {
  const carried = new Map<number, number>();
  if (ends.size === 0 || levelsChangedIn(tr)) return carried;
  const again = linesReadAgain(tr.startState.doc, tr.state.doc);
  if (!again) return carried;
  const shift = tr.state.doc.lines - tr.startState.doc.lines;
  if (shift === 0 && sameHeadings(tr.startState.doc, tr.state.doc, again.fromLine, again.toLine)) return new Map(ends);
  for (const [heading, last] of ends) {
    if (last + 1 < again.fromLine) carried.set(heading, last);
    else if (heading + shift > again.toLine) carried.set(heading + shift, last + shift);
  }
  return carried;
}

const sectionEnds = StateField.define<Map<number, number>>({
  create: () => new Map(),
  update(ends, tr) {
    if (tr.docChanged) return carriedEnds(ends, tr);
    const sameLevels = tr.startState.field(indentLevelsField, false) === tr.state.field(indentLevelsField, false);
    return sameLevels ? ends : new Map();
  },
});

function sectionEnd(state: EditorState, line: Line, level: number): number {
  const known = state.field(sectionEnds, false);
  const cached = known?.get(line.number);
  if (cached !== undefined) return cached;
  const { headings } = noteLinesOf(state.doc);
  let last = line.number;
  walkEffectiveLevels(state, line.number + 1, (n, effective) => {
    const heading = headings.get(n);
    if (effective < level || (heading !== undefined && heading <= level)) return false;
    last = n;
    return true;
  });
  known?.set(line.number, last);
  return last;
}

/** The fold service of heading sections, at high precedence. */
export const headingSectionFold = [
  sectionEnds,
  Prec.high(
    foldService.of((state, lineStart) => {
      const line = state.doc.lineAt(lineStart);
      const level = noteLinesOf(state.doc).headings.get(line.number);
      if (level === undefined || headingLevelAt(state, line) === 0) return null;
      const last = sectionEnd(state, line, level);
      return last === line.number ? null : { from: line.to, to: state.doc.line(last).to };
    }),
  ),
];
