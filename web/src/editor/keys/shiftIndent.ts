// Tab and Shift-Tab: outline levels for plain lines and whole pills, nesting for list items,
// quote depth, heading depth, and two-blank steps for indented and code lines.
import type { EditorView } from "@codemirror/view";
import type { ChangeSpec, Line, StateEffect } from "@codemirror/state";
import {
  clampLevel,
  effectiveLevels,
  headingMarks,
  headingsOfText,
  inCodeBlock,
  indentStep,
  listItemAt,
  pillAt,
  ruleEdit,
  setLineLevel,
} from "../lines";

const quotePattern = /^( {0,3})>([ \t]?)/;

interface LineLevelChange {
  line: Line;
  level: number;
}

function selectedLines(view: EditorView): Line[] {
  const { state } = view;
  const sel = state.selection.main;
  const first = state.doc.lineAt(sel.from);
  let last = state.doc.lineAt(sel.to);
  if (!sel.empty && sel.to === last.from && last.number > first.number) last = state.doc.line(last.number - 1);
  const lines: Line[] = [];
  for (let n = first.number; n <= last.number; n++) lines.push(state.doc.line(n));
  return lines;
}

function blanksStep(line: Line, direction: 1 | -1, changes: ChangeSpec[]): void {
  if (direction > 0) {
    changes.push({ from: line.from, insert: "  " });
    return;
  }
  const blanks = /^[ \t]*/.exec(line.text)![0];
  const step = indentStep(blanks);
  if (step > 0) changes.push({ from: line.from + blanks.length - step, to: line.from + blanks.length });
}

/**
 * Tab (+1) and Shift-Tab (-1) with one selection range; consumes the key unless a lone code or
 * indented line is left to the library's indentation.
 */
export function shiftIndent(view: EditorView, direction: 1 | -1): boolean {
  const { state } = view;
  if (state.selection.ranges.length !== 1) return false;
  const sel = state.selection.main;
  const { levels, headings } = effectiveLevels(state);
  const levelChanges: LineLevelChange[] = [];
  const changes: ChangeSpec[] = [];

  const headerPill = sel.empty ? pillAt(state, state.doc.lineAt(sel.head).number) : null;
  if (headerPill && headerPill.headerLine === state.doc.lineAt(sel.head).number) {
    const target = clampLevel(levels[headerPill.headerLine]! + direction);
    for (let n = headerPill.headerLine; n <= headerPill.lastLine; n++) {
      if (levels[n] !== target) levelChanges.push({ line: state.doc.line(n), level: target });
    }
  } else {
    const lines = selectedLines(view);
    const withHeading = lines.some((line) => headings.has(line.number));
    const only = lines.length === 1;
    for (const line of lines) {
      const level = levels[line.number] ?? 0;
      const shifted = { line, level: clampLevel(level + direction) };
      const isHeading = headings.has(line.number);
      if (withHeading && !isHeading) {
        levelChanges.push(shifted);
        continue;
      }
      const item = listItemAt(state, line);
      if (item) {
        if (direction > 0) changes.push({ from: line.from, insert: "  " });
        else if (indentStep(item.indent) > 0)
          changes.push({ from: item.from - indentStep(item.indent), to: item.from });
        else levelChanges.push(shifted);
        continue;
      }
      if (inCodeBlock(state, line)) {
        if (only) return false;
        blanksStep(line, direction, changes);
        continue;
      }
      const quote = quotePattern.exec(line.text);
      if (quote) {
        const at = line.from + quote[1]!.length;
        if (direction > 0) changes.push({ from: at, insert: "> " });
        else changes.push({ from: at, to: at + 1 + quote[2]!.length });
        continue;
      }
      if (/^[ \t]/.test(line.text)) {
        if (only) return false;
        blanksStep(line, direction, changes);
        continue;
      }
      const marks = headingMarks(line.text);
      if (isHeading && marks > 0) {
        const runEnd = line.from + marks;
        if (direction > 0 && marks < 5) changes.push({ from: runEnd, insert: "#" });
        else if (direction < 0 && marks > 1) changes.push({ from: runEnd - 1, to: runEnd });
        continue;
      }
      levelChanges.push(shifted);
    }
  }

  const changeSet = state.changes(changes);
  const newDoc = changeSet.apply(state.doc);
  const newHeadings = headingsOfText(newDoc);
  const effects: StateEffect<unknown>[] = [];
  for (const { line, level } of levelChanges) {
    if (level === (levels[line.number] ?? 0)) continue;
    const from = changeSet.mapPos(line.from, -1);
    const natural = newHeadings.get(newDoc.lineAt(from).number) ?? 0;
    effects.push(setLineLevel.of({ from, level: level === natural ? null : level }));
  }
  if (changeSet.empty && effects.length === 0) return true;
  view.dispatch(ruleEdit({ changes: changeSet, effects }, "input.indent"));
  return true;
}
