// The outline level of every line (0 to 5). A model heading's level is its number of "#"; any
// other line has the explicit level kept in `indentLevelsField`, or 0. Levels never reach the
// note file: the store keeps them beside the text's fingerprint.
import { StateEffect, StateField, type ChangeDesc, type EditorState, type Line, type Text, type Transaction } from "@codemirror/state";
import type { IndentLevel } from "../documents/noteTabs";
import { headingMarks, linesReadAgain, noteLinesOf } from "./noteLines";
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
    const taken = new Set<number>();
    for (const entry of list) {
      const from = mapping.mapPos(entry.from, 1);
      if (taken.has(from)) continue;
      taken.add(from);
      out.push({ from, level: entry.level });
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

function firstChange(tr: Transaction): number {
  let first = -1;
  tr.changes.iterChangedRanges((fromA) => {
    if (first < 0) first = fromA;
  });
  return first;
}

// A keystroke's change: one change inside a single line, no line break inserted or removed.
// Every line start after it moves by the same amount, and none lies inside it.
function inLineShift(tr: Transaction): { at: number; delta: number } | null {
  let shift: { at: number; delta: number } | null = null;
  let count = 0;
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    count++;
    if (count > 1 || inserted.lines > 1 || (toA > fromA && tr.startState.doc.lineAt(fromA).to < toA)) return;
    shift = { at: fromA, delta: inserted.length - (toA - fromA) };
  });
  return count === 1 ? shift : null;
}

// Entries before the first change stay as they are; the others follow the text. Only an entry
// that lies inside a deletion can have lost its line. The answer is a new array.
function mapEntries(list: readonly IndentLevel[], tr: Transaction, shift = inLineShift(tr)): IndentLevel[] {
  if (shift) {
    // An entry at the change stays at its line's start; the later ones all move alike.
    const start = lowerBound(list, shift.at + 1);
    const out = list.slice(0, start);
    for (let i = start; i < list.length; i++) {
      const entry = list[i]!;
      out.push({ from: entry.from + shift.delta, level: entry.level });
    }
    return out;
  }
  const doc = tr.startState.doc;
  const deletions: [number, number][] = [];
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    if (inserted.length === 0 && toA > fromA) deletions.push([fromA, toA]);
  });
  const first = firstChange(tr);
  const out: IndentLevel[] = [];
  for (const entry of list) {
    if (entry.from < first) {
      out.push(entry);
      continue;
    }
    if (deletions.some(([from, to]) => entry.from >= from && entry.from <= to)) {
      const line = doc.lineAt(entry.from);
      const removed = deletions.some(
        ([from, to]) =>
          (line.to < doc.length && from <= line.from && to >= line.to + 1) ||
          (line.from > 0 && from <= line.from - 1 && to >= line.to),
      );
      if (removed) continue;
    }
    const from = tr.changes.mapPos(entry.from, -1);
    if (out.length > 0 && out[out.length - 1]!.from === from) continue;
    out.push({ from, level: entry.level });
  }
  return out;
}

/** The first index of a sorted list whose entry starts at or after `pos`. */
function lowerBound(list: readonly IndentLevel[], pos: number): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (list[mid]!.from < pos) low = mid + 1;
    else high = mid;
  }
  return low;
}

// A line broken or pasted into takes the level of the line it came from; a heading among the
// new lines sets the level for the lines after it. Answers the entries to set (null: remove)
// by line start in the new text.
function levelNewLines(mapped: readonly IndentLevel[], before: readonly IndentLevel[], tr: Transaction): Map<number, IndentLevel | null> {
  const changes = new Map<number, IndentLevel | null>();
  const oldDoc = tr.startState.doc;
  const newDoc = tr.state.doc;
  tr.changes.iterChanges((fromA, _toA, fromB, toB, inserted) => {
    if (inserted.lines < 2) return;
    const oldHeadings = headingsOfText(oldDoc);
    const newHeadings = headingsOfText(newDoc);
    const oldLine = oldDoc.lineAt(fromA);
    let running = oldHeadings.get(oldLine.number) ?? entryAt(before, oldLine.from)?.level ?? 0;
    const firstLine = newDoc.lineAt(fromB);
    running = newHeadings.get(firstLine.number) ?? running;
    const last = newDoc.lineAt(toB).number;
    for (let n = firstLine.number + 1; n <= last; n++) {
      const line = newDoc.line(n);
      const heading = newHeadings.get(n);
      if (heading !== undefined) {
        running = heading;
        changes.set(line.from, null);
        continue;
      }
      const existing = changes.has(line.from) ? changes.get(line.from) : entryAt(mapped, line.from);
      if (existing) running = existing.level;
      else if (running !== 0) changes.set(line.from, { from: line.from, level: running });
    }
  });
  return changes;
}

/**
 * The entries of `list` from `from` to `to` (with `changes` applied) held to the field's rules;
 * entries outside that stretch are known to keep them. Takes over `list`, a new array, and
 * answers it with the stretch replaced, and whether that changed any entry of the stretch.
 */
function cleanStretch(
  list: IndentLevel[],
  changes: ReadonlyMap<number, IndentLevel | null>,
  doc: Text,
  from: number,
  to: number,
): { list: IndentLevel[]; changed: boolean } {
  const start = lowerBound(list, from);
  let end = lowerBound(list, to + 1);
  const stretch = new Map<number, IndentLevel>();
  for (let i = start; i < end; i++) if (!stretch.has(list[i]!.from)) stretch.set(list[i]!.from, list[i]!);
  for (const [at, entry] of changes) {
    if (entry === null) stretch.delete(at);
    else stretch.set(at, entry);
  }
  const kept = cleanLevels(stretch.values(), doc);
  end = Math.max(end, start);
  const changed = kept.length !== end - start || kept.some((entry, i) => entry.from !== list[start + i]!.from || entry.level !== list[start + i]!.level);
  if (changed) list.splice(start, end - start, ...kept);
  return { list, changed };
}

// Lists that only moved with the text from the list of the state before: no level changed.
const movedWithText = new WeakMap<readonly IndentLevel[], readonly IndentLevel[]>();

function sameLevels(a: readonly IndentLevel[], b: readonly IndentLevel[]): boolean {
  return a.length === b.length && a.every((entry, i) => entry.from === b[i]!.from && entry.level === b[i]!.level);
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
  if (previous && sameLevels(previous, result)) return previous;
  return result;
}

// The stretch of the new text whose entries an edit may have made invalid: the lines that the
// line pass read again (they hold every changed line, and every line whose heading status may
// have changed). Null when the whole text must be checked.
function editedStretch(tr: Transaction): { from: number; to: number } | null {
  const again = linesReadAgain(tr.startState.doc, tr.state.doc);
  if (!again) return null;
  return { from: tr.state.doc.line(again.fromLine).from, to: tr.state.doc.line(again.toLine).to };
}

/** The explicit outline levels of the current text. */
export const indentLevelsField = StateField.define<readonly IndentLevel[]>({
  create: () => [],
  update(value, tr) {
    const effects = tr.effects.filter((e) => e.is(setLineLevel) || e.is(replaceLevels));
    if (!tr.docChanged && effects.length === 0) return value;
    let list: readonly IndentLevel[] = value;
    let checked = false;
    if (tr.docChanged) {
      const shift = inLineShift(tr);
      const mapped = value.length > 0 ? mapEntries(value, tr, shift) : [];
      const changes = levelNewLines(mapped, value, tr);
      const stretch = effects.length === 0 ? editedStretch(tr) : null;
      if (stretch) {
        const cleaned = cleanStretch(mapped, changes, tr.state.doc, stretch.from, stretch.to);
        list = cleaned.list;
        if (shift && changes.size === 0 && !cleaned.changed) {
          // A keystroke inside a line moved the entries after it and changed no level.
          if (shift.delta === 0 || lowerBound(value, shift.at + 1) === value.length) return value;
          movedWithText.set(list, value);
          return list;
        }
        checked = true;
      } else {
        const entries = new Map(mapped.map((entry) => [entry.from, entry]));
        for (const [at, entry] of changes) {
          if (entry === null) entries.delete(at);
          else entries.set(at, entry);
        }
        list = [...entries.values()];
      }
    }
    for (const effect of effects) {
      if (effect.is(setLineLevel)) {
        const { from, level } = effect.value;
        list = list.filter((entry) => entry.from !== from);
        if (level !== null) list = [...list, { from, level: clampLevel(level) }];
      } else if (effect.is(replaceLevels)) {
        list = effect.value.map((entry) => ({ ...entry }));
      }
    }
    if (checked) return sameLevels(value, list) ? value : list;
    return cleanLevels(list, tr.state.doc, value);
  },
});

/** Whether an update changed the level of a line, not only moved the entries with the text. */
export function levelsChangedIn(update: { startState: EditorState; state: EditorState; changes: ChangeDesc }): boolean {
  const before = update.startState.field(indentLevelsField, false);
  const after = update.state.field(indentLevelsField, false);
  if (before === after || (before && after && movedWithText.get(after) === before)) return false;
  if (!before || !after || before.length !== after.length) return true;
  return before.some((entry, i) => update.changes.mapPos(entry.from, -1) !== after[i]!.from || entry.level !== after[i]!.level);
}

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

/** The effective level of one line: its heading's level, else its explicit level, else 0. */
export function effectiveLevelAt(state: EditorState, line: Line): number {
  const heading = noteLinesOf(state.doc).headingLevels[line.number] ?? 0;
  if (heading > 0) return heading;
  return entryAt(state.field(indentLevelsField, false) ?? [], line.from)?.level ?? 0;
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
