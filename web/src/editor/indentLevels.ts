// The outline level of every line (0 to 5). A model heading's level is its number of "#"; any
// other line has the explicit level kept in `indentLevelsField`, or 0. Levels never reach the
// note file: the store keeps them beside the text's fingerprint.
import { StateEffect, StateField, type EditorState, type Line, type Text, type Transaction } from "@codemirror/state";
import type { IndentLevel } from "../documents/noteTabs";
import { headingMarks, noteLinesOf } from "./noteLines";
import { inCodeBlock } from "./listItems";

export type { IndentLevel } from "../documents/noteTabs";

/** The deepest outline level. */
export const maxIndentLevel = 5;

/** Clamps a level to a whole number from 0 to `maxIndentLevel`. */
export function clampLevel(level: number): number {
  return Math.max(0, Math.min(maxIndentLevel, Math.trunc(level)));
}

/** Sets the explicit level of the line starting at `from`; null removes it. */
export const setLineLevel = StateEffect.define<{ from: number; level: number | null }>({
  map: (value, mapping) => ({ from: mapping.mapPos(value.from, -1), level: value.level }),
});

/**
 * Replaces the whole list of explicit levels. Mapped through the history's changes, each
 * entry follows the text to its right, and the first entry per position is kept.
 */
export const replaceLevels = StateEffect.define<readonly IndentLevel[]>({
  map: (list, mapping) => {
    const out: IndentLevel[] = [];
    for (const entry of list) {
      const from = mapping.mapPos(entry.from, 1);
      if (!out.some((kept) => kept.from === from)) out.push({ from, level: entry.level });
    }
    return out;
  },
});

/** The model headings of a text: line number to level. */
export function headingsOfText(doc: Text): ReadonlyMap<number, number> {
  return noteLinesOf(doc).headings;
}

/** The model headings of a state: line number to level. */
export function modelHeadings(state: EditorState): ReadonlyMap<number, number> {
  return headingsOfText(state.doc);
}

function entryAt(list: readonly IndentLevel[], from: number): IndentLevel | undefined {
  let low = 0;
  let high = list.length - 1;
  while (low <= high) {
    const mid = (low + high) >> 1;
    const entry = list[mid]!;
    if (entry.from === from) return entry;
    if (entry.from < from) low = mid + 1;
    else high = mid - 1;
  }
  return undefined;
}

function mapEntries(list: readonly IndentLevel[], tr: Transaction): IndentLevel[] {
  const doc = tr.startState.doc;
  const deletions: [number, number][] = [];
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    if (inserted.length === 0 && toA > fromA) deletions.push([fromA, toA]);
  });
  const out: IndentLevel[] = [];
  for (const entry of list) {
    const line = doc.lineAt(entry.from);
    const removed = deletions.some(
      ([from, to]) =>
        (line.to < doc.length && from <= line.from && to >= line.to + 1) ||
        (line.from > 0 && from <= line.from - 1 && to >= line.to),
    );
    if (removed) continue;
    const from = tr.changes.mapPos(entry.from, -1);
    if (out.length > 0 && out[out.length - 1]!.from === from) continue;
    out.push({ from, level: entry.level });
  }
  return out;
}

// A line broken or pasted into takes the level of the line it came from; a heading among the
// new lines sets the level for the lines after it.
function levelNewLines(entries: Map<number, IndentLevel>, before: readonly IndentLevel[], tr: Transaction): void {
  const oldDoc = tr.startState.doc;
  const newDoc = tr.state.doc;
  const oldHeadings = headingsOfText(oldDoc);
  const newHeadings = headingsOfText(newDoc);
  tr.changes.iterChanges((fromA, _toA, fromB, toB, inserted) => {
    if (inserted.lines < 2) return;
    const oldLine = oldDoc.lineAt(fromA);
    let running = oldHeadings.get(oldLine.number) ?? entryAt(before, oldLine.from)?.level ?? 0;
    const first = newDoc.lineAt(fromB);
    running = newHeadings.get(first.number) ?? running;
    const last = newDoc.lineAt(toB).number;
    for (let n = first.number + 1; n <= last; n++) {
      const line = newDoc.line(n);
      const heading = newHeadings.get(n);
      if (heading !== undefined) {
        running = heading;
        entries.delete(line.from);
        continue;
      }
      const existing = entries.get(line.from);
      if (existing) running = existing.level;
      else if (running !== 0) entries.set(line.from, { from: line.from, level: running });
    }
  });
}

/**
 * The explicit levels with the field's rules applied: sorted, one per line, only at starts of
 * lines that are no model heading, clamped. An equal list gives back `previous`.
 */
export function cleanLevels(list: Iterable<IndentLevel>, doc: Text, previous?: readonly IndentLevel[]): readonly IndentLevel[] {
  const headings = headingsOfText(doc);
  const byLine = new Map<number, IndentLevel>();
  for (const entry of list) {
    if (!Number.isInteger(entry.from) || entry.from < 0 || entry.from > doc.length) continue;
    if (!Number.isFinite(entry.level)) continue;
    const line = doc.lineAt(entry.from);
    if (line.from !== entry.from || headings.has(line.number) || byLine.has(entry.from)) continue;
    byLine.set(entry.from, { from: entry.from, level: clampLevel(entry.level) });
  }
  const result = [...byLine.values()].sort((a, b) => a.from - b.from);
  if (previous && previous.length === result.length && previous.every((e, i) => e.from === result[i]!.from && e.level === result[i]!.level)) {
    return previous;
  }
  return result;
}

/** The explicit outline levels of the current text. */
export const indentLevelsField = StateField.define<readonly IndentLevel[]>({
  create: () => [],
  update(value, tr) {
    const effects = tr.effects.filter((e) => e.is(setLineLevel) || e.is(replaceLevels));
    if (!tr.docChanged && effects.length === 0) return value;
    let list: IndentLevel[] = [...value];
    if (tr.docChanged) {
      if (list.length > 0) list = mapEntries(value, tr);
      const entries = new Map(list.map((entry) => [entry.from, entry]));
      levelNewLines(entries, value, tr);
      list = [...entries.values()];
    }
    for (const effect of effects) {
      if (effect.is(setLineLevel)) {
        const { from, level } = effect.value;
        list = list.filter((entry) => entry.from !== from);
        if (level !== null) list.push({ from, level: clampLevel(level) });
      } else if (effect.is(replaceLevels)) {
        list = effect.value.map((entry) => ({ ...entry }));
      }
    }
    return cleanLevels(list, tr.state.doc, value);
  },
});

/** Levels per line: `levels[n]` is the level of line n (index 0 unused). */
export interface LineLevels {
  levels: number[];
  headings: ReadonlyMap<number, number>;
}

/** Heading lines at their level, every other line at 0. */
export function naturalLevels(state: EditorState): LineLevels {
  const headings = modelHeadings(state);
  const levels = new Array<number>(state.doc.lines + 1).fill(0);
  for (const [line, level] of headings) levels[line] = level;
  return { levels, headings };
}

const effectiveCache = new WeakMap<EditorState, LineLevels>();

/** The natural levels with the field's entries applied; computed once per state. */
export function effectiveLevels(state: EditorState): LineLevels {
  let found = effectiveCache.get(state);
  if (found) return found;
  found = naturalLevels(state);
  for (const entry of state.field(indentLevelsField, false) ?? []) {
    if (entry.from > state.doc.length) continue;
    const line = state.doc.lineAt(entry.from);
    if (!found.headings.has(line.number)) found.levels[line.number] = entry.level;
  }
  effectiveCache.set(state, found);
  return found;
}

/** For each line, the level of the last model heading at or above it (0 before the first). */
export function inheritedLevels(state: EditorState): number[] {
  return inheritedLevelsOfText(state.doc);
}

/** `inheritedLevels` of a text. */
export function inheritedLevelsOfText(doc: Text): number[] {
  const headings = headingsOfText(doc);
  const levels = new Array<number>(doc.lines + 1).fill(0);
  let running = 0;
  for (let n = 1; n <= doc.lines; n++) {
    running = headings.get(n) ?? running;
    levels[n] = running;
  }
  return levels;
}

/** The heading level of a line for the editing rules: 0 in a pill or in code. */
export function headingLevelAt(state: EditorState, line: Line): number {
  if (noteLinesOf(state.doc).pillOfLine[line.number]! >= 0) return 0;
  const level = headingMarks(line.text);
  if (level === 0 || inCodeBlock(state, line)) return 0;
  return level;
}

/** The explicit level entry of the line starting at `from`, if any. */
export function levelEntryAt(state: EditorState, from: number): IndentLevel | undefined {
  return entryAt(state.field(indentLevelsField, false) ?? [], from);
}
