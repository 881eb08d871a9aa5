// A model heading folds its section: the lines below it at its level or deeper, up to the next
// heading of the same level or higher. The model's levels decide, not the Markdown tree, so a
// heading whose next line is at level 0 has nothing to fold.
import { Prec } from "@codemirror/state";
import { foldService } from "@codemirror/language";
import { effectiveLevelAt, headingLevelAt } from "./indentLevels";
import { noteLinesOf } from "./noteLines";

/** The fold service of heading sections, at high precedence. */
export const headingSectionFold = Prec.high(
  foldService.of((state, lineStart) => {
    const line = state.doc.lineAt(lineStart);
    const { headings } = noteLinesOf(state.doc);
    const level = headings.get(line.number);
    if (level === undefined || headingLevelAt(state, line) === 0) return null;
    let last = line.number;
    for (let n = line.number + 1; n <= state.doc.lines; n++) {
      const heading = headings.get(n);
      if (effectiveLevelAt(state, state.doc.line(n)) < level || (heading !== undefined && heading <= level)) break;
      last = n;
    }
    return last === line.number ? null : { from: line.to, to: state.doc.line(last).to };
  }),
);
