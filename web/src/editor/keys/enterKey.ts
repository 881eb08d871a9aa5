// Enter: starts a slash command typed in full, undoes a fresh task join, works inside pills,
// makes sub-headings, continues or ends list items and keeps a line's indentation; anything else
// goes on to the Markdown and library bindings.
import { EditorSelection } from "@codemirror/state";
import { acceptCompletion, completionStatus } from "@codemirror/autocomplete";
import type { EditorView } from "@codemirror/view";
import {
  headingLevelAt,
  inFencedCode,
  listItemAt,
  renumberAfter,
  replaceLevels,
  restoreSelectionMark,
  ruleEdit,
} from "../lines";
import { joinedLineField } from "./joinedLine";
import { pillEnter } from "./pillEnter";
import { startTypedSlashCommand } from "../completions";

function undoJoin(view: EditorView): boolean {
  const { state } = view;
  const joined = state.field(joinedLineField, false);
  const sel = state.selection.main;
  if (!joined || !sel.empty || sel.head !== joined.to || state.doc.length !== joined.joinedLength) return false;
  view.dispatch(
    ruleEdit(
      {
        changes: { from: joined.from, to: joined.to, insert: joined.removed },
        selection: EditorSelection.cursor(joined.from + joined.removed.length),
        effects: [replaceLevels.of(joined.originalIndent), restoreSelectionMark.of(null)],
      },
      "input",
    ),
  );
  return true;
}

function headingEnter(view: EditorView): boolean {
  const { state } = view;
  const sel = state.selection.main;
  const line = state.doc.lineAt(sel.from);
  const level = headingLevelAt(state, line);
  if (level === 0 || sel.to > line.to) return false;
  const above = line.number > 1 ? headingLevelAt(state, state.doc.line(line.number - 1)) : 0;
  const target = above > 0 ? Math.min(5, Math.max(level, above + 1)) : level;
  const runEnd = line.from + /^ */.exec(line.text)![0].length + level;
  const marks = sel.from >= runEnd && target > level ? "#".repeat(target - level) : "";
  const changes = [
    ...(marks ? [{ from: runEnd, insert: marks }] : []),
    { from: sel.from, to: sel.to, insert: state.lineBreak },
  ];
  view.dispatch(
    ruleEdit({ changes, selection: EditorSelection.cursor(sel.from + marks.length + state.lineBreak.length) }, "input"),
  );
  return true;
}

function listEnter(view: EditorView): boolean {
  const { state } = view;
  const sel = state.selection.main;
  const line = state.doc.lineAt(sel.from);
  const item = listItemAt(state, line);
  if (!item || sel.from < item.to || sel.to > line.to) return false;
  if (sel.empty && state.doc.sliceString(item.to, line.to).trim() === "") {
    const changes = [{ from: item.from, to: line.to }, ...renumberAfter(state, line, item, item.number ?? 0)];
    view.dispatch(ruleEdit({ changes, selection: EditorSelection.cursor(item.from) }, "input"));
    return true;
  }
  const insert = state.lineBreak + item.next;
  const changes = [{ from: sel.from, to: sel.to, insert }, ...renumberAfter(state, line, item, (item.number ?? 0) + 2)];
  view.dispatch(ruleEdit({ changes, selection: EditorSelection.cursor(sel.from + insert.length) }, "input"));
  return true;
}

function indentedEnter(view: EditorView): boolean {
  const { state } = view;
  const sel = state.selection.main;
  const line = state.doc.lineAt(sel.from);
  const blanks = /^[ \t]*/.exec(line.text)![0];
  if (blanks === "" || sel.from < line.from + blanks.length || sel.to > line.to) return false;
  if (listItemAt(state, line) || inFencedCode(state, line)) return false;
  const insert = state.lineBreak + blanks;
  view.dispatch(
    ruleEdit(
      { changes: { from: sel.from, to: sel.to, insert }, selection: EditorSelection.cursor(sel.from + insert.length) },
      "input",
    ),
  );
  return true;
}

/** The Enter key of notes; false leaves the key to the next bindings. */
export function enterKey(view: EditorView): boolean {
  if (completionStatus(view.state) === "active" && acceptCompletion(view)) return true;
  if (startTypedSlashCommand(view)) return true;
  if (view.state.selection.ranges.length > 1) return false;
  return undoJoin(view) || pillEnter(view) || headingEnter(view) || listEnter(view) || indentedEnter(view);
}
