// Backspace takes outline structure apart one step at a time: pill prefixes, list markers and
// their indentation, indentation steps, heading marks and outline levels.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import {
  effectiveLevels,
  headingLevelAt,
  inCodeBlock,
  indentStep,
  listItemAt,
  pillAt,
  ruleEdit,
  setLineLevel,
  taskAt,
} from "../lines";
import { joinTaskLine } from "./joinedLine";
import { pillBackspace } from "./pillBackspace";

function lowerLevel(view: EditorView, from: number, level: number): boolean {
  view.dispatch(ruleEdit({ effects: setLineLevel.of({ from, level: level - 1 }) }, "delete.backward"));
  return true;
}

function listBackspace(view: EditorView): boolean | null {
  const { state } = view;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const item = listItemAt(state, line);
  if (!item || (head !== item.to && head !== item.from)) return null;
  const pill = pillAt(state, line.number);
  if (pill && pill.headerLine !== line.number && item.indent === pill.bodyPrefix) {
    view.dispatch(
      ruleEdit(
        { changes: { from: item.from, to: item.to }, selection: EditorSelection.cursor(item.from) },
        "delete.backward",
      ),
    );
    return true;
  }
  const step = indentStep(item.indent);
  if (step > 0) {
    view.dispatch(ruleEdit({ changes: { from: item.from - step, to: item.from } }, "delete.backward", { plain: true }));
    return true;
  }
  if (head === item.to && item.to !== item.from) {
    view.dispatch(ruleEdit({ changes: { from: item.from, to: item.to } }, "delete.backward", { plain: true }));
    return true;
  }
  const level = effectiveLevels(state).levels[line.number] ?? 0;
  if (level > 0) return lowerLevel(view, line.from, level);
  const task = taskAt(state, line);
  if (task) return joinTaskLine(view, line, task, "delete.backward");
  return false;
}

function headingBackspace(view: EditorView): boolean {
  const { state } = view;
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  const level = headingLevelAt(state, line);
  if (level === 0) return false;
  const runEnd = line.from + /^ */.exec(line.text)![0].length + level;
  const afterMarks = runEnd + (state.doc.sliceString(runEnd, runEnd + 1) === " " ? 1 : 0);
  if (head !== line.from && head !== afterMarks) return false;
  if (level === 1) {
    view.dispatch(
      ruleEdit(
        { changes: { from: runEnd - 1, to: afterMarks }, effects: setLineLevel.of({ from: line.from, level: 0 }) },
        "delete.backward",
        { plain: true },
      ),
    );
  } else {
    view.dispatch(ruleEdit({ changes: { from: runEnd - 1, to: runEnd } }, "delete.backward", { plain: true }));
  }
  return true;
}

/** The Backspace key of notes; false leaves the key to the next bindings. */
export function backspaceKey(view: EditorView): boolean {
  const { state } = view;
  const sel = state.selection.main;
  if (state.selection.ranges.length !== 1 || !sel.empty) return false;
  if (pillBackspace(view)) return true;
  const listResult = listBackspace(view);
  if (listResult !== null) return listResult;
  const line = state.doc.lineAt(sel.head);
  const blanks = /^[ \t]*/.exec(line.text)![0];
  const code = inCodeBlock(state, line);
  if (blanks !== "" && sel.head === line.from + blanks.length && !code) {
    const step = blanks.endsWith("\t") || blanks.length === 1 ? 1 : 2;
    view.dispatch(ruleEdit({ changes: { from: sel.head - step, to: sel.head } }, "delete.backward", { plain: true }));
    return true;
  }
  if (code) return false;
  if (headingBackspace(view)) return true;
  const { levels, headings } = effectiveLevels(state);
  const level = levels[line.number] ?? 0;
  if (sel.head === line.from && !headings.has(line.number) && level > 0) return lowerLevel(view, line.from, level);
  return false;
}
