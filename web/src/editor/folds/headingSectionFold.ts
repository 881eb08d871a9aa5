// A model heading folds its section: the lines below it at its level or deeper, up to the next
// heading of the same level or higher. The model's levels decide, not the Markdown tree, so a
// heading whose next line is at level 0 has nothing to fold.
import { Prec, type EditorState, type Line, type Text } from "@codemirror/state";
import { foldService } from "@codemirror/language";
import { headingLevelAt, indentLevelsField, type LevelSet, noteLinesOf, walkEffectiveLevels } from "../lines";

// The last line of each heading's section asked for, per text and its levels: the fold markers
// ask again for every drawn heading whenever the tree or the viewport moves, which leaves both
// alike.
const sectionEnds = new WeakMap<Text, { levels: LevelSet | undefined; ends: Map<number, number> }>();

function sectionEnd(state: EditorState, line: Line, level: number): number {
  const levels = state.field(indentLevelsField, false);
  let known = sectionEnds.get(state.doc);
  if (!known || known.levels !== levels) {
    known = { levels, ends: new Map() };
    sectionEnds.set(state.doc, known);
  }
  const cached = known.ends.get(line.number);
  if (cached !== undefined) return cached;
  const { headings } = noteLinesOf(state.doc);
  let last = line.number;
  walkEffectiveLevels(state, line.number + 1, (n, effective) => {
    const heading = headings.get(n);
    if (effective < level || (heading !== undefined && heading <= level)) return false;
    last = n;
    return true;
  });
  known.ends.set(line.number, last);
  return last;
}

/** The fold service of heading sections, at high precedence. */
export const headingSectionFold = Prec.high(
  foldService.of((state, lineStart) => {
    const line = state.doc.lineAt(lineStart);
    const level = noteLinesOf(state.doc).headings.get(line.number);
    if (level === undefined || headingLevelAt(state, line) === 0) return null;
    const last = sectionEnd(state, line, level);
    return last === line.number ? null : { from: line.to, to: state.doc.line(last).to };
  }),
);
