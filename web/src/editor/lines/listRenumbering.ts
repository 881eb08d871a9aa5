// The ordered-list renumbering that the Enter rules put into their own transaction.
import type { EditorState, Line } from "@codemirror/state";
import { inCodeBlock, type ListItem } from "./listItems";
import { renumberOrderedList, type NumberChange } from "./orderedList";
import type { PillBlock } from "./noteLines";

/**
 * The renumbering of the items after an ordered `item` on `line`, counting from `start`; none
 * for other kinds of items. Inside a pill it stops at the pill's last line.
 */
export function renumberAfter(
  state: EditorState,
  line: Line,
  item: ListItem,
  start: number,
  pill: PillBlock | null = null,
): NumberChange[] {
  if (item.kind !== "ordered" || item.number === undefined || item.delimiter === undefined) return [];
  return renumberOrderedList(state.doc, line.number, item.indent, item.delimiter, start, {
    previousNumber: item.number,
    skipLine: (n) => inCodeBlock(state, state.doc.line(n)),
    ...(pill ? { lastLine: pill.lastLine } : {}),
  });
}
