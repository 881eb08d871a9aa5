// Enter inside a pill: the header's title splits into the body, body lines continue with the
// body prefix (or the list marker), and an emptied last line ends the pill.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { isPillCollapsed, listItemAt, pillAt, pillEnd, renumberAfter, ruleEdit, togglePillFold } from "../lines";
import { emptiedPillItemField, markEmptiedPillItem } from "./emptiedPillItem";

/** Enter with one selection range on one pill line; false when the rule does not apply. */
export function pillEnter(view: EditorView): boolean {
  const { state } = view;
  if (state.selection.ranges.length !== 1) return false;
  const sel = state.selection.main;
  const line = state.doc.lineAt(sel.from);
  if (sel.to > line.to) return false;
  const pill = pillAt(state, line.number);
  if (!pill) return false;
  if (isPillCollapsed(state, pill)) {
    togglePillFold(view, pill.headerFrom, pill.headerTo, pillEnd(state, pill), true);
    return pillEnter(view);
  }
  const lineBreak = state.lineBreak;
  if (line.number === pill.headerLine) {
    if (sel.from < pill.titleFrom) return false;
    const insert = lineBreak + pill.bodyPrefix;
    view.dispatch(
      ruleEdit(
        {
          changes: { from: sel.from, to: sel.to, insert },
          selection: EditorSelection.cursor(sel.from + insert.length),
        },
        "input",
      ),
    );
    return true;
  }
  const prefixEnd = line.from + pill.bodyPrefix.length;
  if (sel.from < prefixEnd) return false;
  const item = listItemAt(state, line);
  if (sel.empty && sel.head === line.to) {
    if (item && state.doc.sliceString(item.to, line.to).trim() === "") {
      const changes = [
        { from: line.from, to: line.to, insert: pill.bodyPrefix },
        ...renumberAfter(state, line, item, item.number ?? 0, pill),
      ];
      view.dispatch(
        ruleEdit(
          { changes, selection: EditorSelection.cursor(prefixEnd), effects: markEmptiedPillItem.of(line.from) },
          "input",
        ),
      );
      return true;
    }
    if (
      state.field(emptiedPillItemField, false) === line.from &&
      line.number === pill.lastLine &&
      line.text === pill.bodyPrefix
    ) {
      view.dispatch(
        ruleEdit(
          {
            changes: { from: line.from, to: line.to, insert: pill.indent },
            selection: EditorSelection.cursor(line.from + pill.indent.length),
          },
          "input",
        ),
      );
      return true;
    }
  }
  const insert = lineBreak + (item ? item.next : pill.bodyPrefix);
  const renumber = item && item.to <= sel.from ? renumberAfter(state, line, item, (item.number ?? 0) + 2, pill) : [];
  view.dispatch(
    ruleEdit(
      {
        changes: [{ from: sel.from, to: sel.to, insert }, ...renumber],
        selection: EditorSelection.cursor(sel.from + insert.length),
      },
      "input",
    ),
  );
  return true;
}
