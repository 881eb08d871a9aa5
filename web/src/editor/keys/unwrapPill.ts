// Taking a pill apart: its body lines come out to the pill's indent and its title becomes a task
// (or disappears when blank).
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { type PillBlock, pillEnd, ruleEdit } from "../lines";

/**
 * Replaces the pill by its content; the cursor goes to `cursor`, else after the new marker
 * (or the indent).
 */
export function unwrapPill(view: EditorView, pill: PillBlock, cursor?: number): boolean {
  const { state } = view;
  const body: string[] = [];
  for (let n = pill.headerLine + 1; n <= pill.lastLine; n++) {
    body.push(pill.indent + state.doc.line(n).text.slice(pill.bodyPrefix.length));
  }
  let lines: string[];
  let defaultCursor: number;
  if (pill.title.trim() !== "") {
    const marker = `${pill.indent}- [${pill.checked ? "x" : " "}] `;
    lines = [marker + pill.title, ...body];
    defaultCursor = pill.headerFrom + marker.length;
  } else {
    lines = body.length > 0 ? body : [pill.indent];
    defaultCursor = pill.headerFrom + pill.indent.length;
  }
  const insert = lines.join(state.lineBreak);
  view.dispatch(
    ruleEdit(
      {
        changes: { from: pill.headerFrom, to: pillEnd(state, pill), insert },
        selection: EditorSelection.cursor(cursor ?? defaultCursor),
      },
      "delete.backward",
    ),
  );
  return true;
}
