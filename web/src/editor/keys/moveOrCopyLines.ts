// Alt-arrows move the selected lines (a whole pill from its header) up or down, and with Shift
// copy them; every line carries its outline level along.
import { EditorSelection, type ChangeSpec } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import type { IndentLevel } from "../../documents/noteTabs";
import { effectiveLevels, headingsOfText, pillAt, replaceLevels, restoreSelectionMark, ruleEdit } from "../lines";

/** The four line moves. */
export type LineMoveMode = "moveUp" | "moveDown" | "copyUp" | "copyDown";

/** Moves or copies the block of selected lines; always consumes the key. */
export function moveOrCopyLines(view: EditorView, mode: LineMoveMode): boolean {
  const { state } = view;
  if (state.selection.ranges.length !== 1) return true;
  const sel = state.selection.main;
  const doc = state.doc;
  const first = doc.lineAt(sel.from).number;
  let last = doc.lineAt(sel.to).number;
  if (!sel.empty && sel.to === doc.line(last).from && last > first) last--;
  const pill = sel.empty ? pillAt(state, first) : null;
  if (pill && pill.headerLine === first) last = pill.lastLine;
  if ((mode === "moveUp" && first === 1) || (mode === "moveDown" && last === doc.lines)) return true;

  const blockFrom = doc.line(first).from;
  const blockTo = doc.line(last).to;
  const block = doc.sliceString(blockFrom, blockTo);
  const lineBreak = state.lineBreak;
  const { levels } = effectiveLevels(state);
  const order: number[] = [];
  const range = (from: number, to: number) => {
    for (let n = from; n <= to; n++) order.push(n);
  };
  let changes: ChangeSpec[];
  let shift: number;
  switch (mode) {
    case "moveUp": {
      const above = doc.line(first - 1);
      changes = [
        { from: above.from, to: above.to + 1 },
        { from: blockTo, insert: lineBreak + above.text },
      ];
      shift = -(above.length + 1);
      range(1, first - 2);
      range(first, last);
      order.push(first - 1);
      range(last + 1, doc.lines);
      break;
    }
    case "moveDown": {
      const below = doc.line(last + 1);
      changes = [
        { from: blockFrom, insert: below.text + lineBreak },
        { from: blockTo, to: below.to },
      ];
      shift = below.length + 1;
      range(1, first - 1);
      order.push(last + 1);
      range(first, last);
      range(last + 2, doc.lines);
      break;
    }
    case "copyUp":
      changes = [{ from: blockFrom, insert: block + lineBreak }];
      shift = 0;
      range(1, last);
      range(first, doc.lines);
      break;
    case "copyDown":
      changes = [{ from: blockTo, insert: lineBreak + block }];
      shift = block.length + lineBreak.length;
      range(1, last);
      range(first, doc.lines);
      break;
  }
  const changeSet = state.changes(changes);
  const newDoc = changeSet.apply(doc);
  const newHeadings = headingsOfText(newDoc);
  const carried: IndentLevel[] = [];
  order.forEach((oldLine, index) => {
    const n = index + 1;
    const level = levels[oldLine] ?? 0;
    if (n <= newDoc.lines && !newHeadings.has(n) && level !== 0) carried.push({ from: newDoc.line(n).from, level });
  });
  const clamp = (pos: number) => Math.min(Math.max(pos + shift, 0), newDoc.length);
  view.dispatch(
    ruleEdit(
      {
        changes: changeSet,
        selection: EditorSelection.single(clamp(sel.anchor), clamp(sel.head)),
        effects: [replaceLevels.of(carried), restoreSelectionMark.of(null)],
      },
      mode.startsWith("move") ? "move.line" : "input.copyline",
    ),
  );
  return true;
}
