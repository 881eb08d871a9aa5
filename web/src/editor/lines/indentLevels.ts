// The outline level of every line (0 to 5). A model heading's level is its number of "#"; any
// other line has the explicit level kept in `indentLevelsField`, or 0. Levels never reach the
// note file: the store keeps them beside the text's fingerprint.
import {
  MapMode,
  RangeSet,
  RangeSetBuilder,
  RangeValue,
  StateEffect,
  StateField,
  type ChangeDesc,
  type EditorState,
  type Line,
  type Text,
  type Transaction,
} from "@codemirror/state";
import type { IndentLevel } from "../../documents/noteTabs";
import { headingMarks, linesReadAgain, noteLinesOf } from "./noteLines";
import { inCodeBlock } from "./listItems";

export type { IndentLevel } from "../../documents/noteTabs";

/** The deepest outline level. */
export const maxIndentLevel = 5;

/** Clamps a level to a whole number from 0 to `maxIndentLevel`. */
export function clampLevel(level: number): number {
  return Math.max(0, Math.min(maxIndentLevel, Math.trunc(level)));
}

/**
 * A line's explicit level, a point at the line's start. Text typed at that start goes after it,
 * and no edit removes it by itself: the field's rules decide which entries an edit drops.
 */
class LevelMark extends RangeValue {
  constructor(readonly level: number) {
    super();
  }

  eq(other: RangeValue): boolean {
    return other instanceof LevelMark && other.level === this.level;
  }
}
LevelMark.prototype.startSide = LevelMark.prototype.endSide = -1;
LevelMark.prototype.mapMode = MapMode.Simple;

const marks = Array.from({ length: maxIndentLevel + 1 }, (_, level) => new LevelMark(level));
const markOf = (level: number) => marks[level] ?? new LevelMark(level);

/**
 * The explicit levels of a text, one point per line that has one. Mapped through an edit, the
 * set moves its untouched pieces as a whole, so a keystroke costs the same in a long note.
 */
export type LevelSet = RangeSet<LevelMark>;

/** The set of a list of entries, in any order. */
export function levelSetOf(list: readonly IndentLevel[]): LevelSet {
  // Stored and cleaned lists come sorted: they are built as they stand, without sorting.
  if (!list.every((entry, i) => i === 0 || list[i - 1]!.from <= entry.from)) {
    return RangeSet.of(
      list.map((entry) => markOf(entry.level).range(entry.from)),
      true,
    );
  }
  const builder = new RangeSetBuilder<LevelMark>();
  for (const entry of list) builder.add(entry.from, entry.from, markOf(entry.level));
  return builder.finish();
}

const lists = new WeakMap<LevelSet, readonly IndentLevel[]>();

/** The entries of a set as a list sorted by position, made once per set. */
export function levelsIn(set: LevelSet): readonly IndentLevel[] {
  let list = lists.get(set);
  if (!list) {
    const out: IndentLevel[] = [];
    for (const iter = set.iter(); iter.value; iter.next()) out.push({ from: iter.from, level: iter.value.level });
    list = out;
    lists.set(set, list);
  }
  return list;
}

/** The explicit levels of a state as a list sorted by position. */
export function explicitLevels(state: EditorState): readonly IndentLevel[] {
  const set = state.field(indentLevelsField, false);
  return set ? levelsIn(set) : [];
}

/** Levels as effects carry them: a list of entries, or a state's own set. */
export type LevelSource = readonly IndentLevel[] | LevelSet;

const entriesOf = (source: LevelSource): readonly IndentLevel[] =>
  source instanceof RangeSet ? levelsIn(source) : source;

/** Sets the explicit level of the line starting at `from`; null removes it. */
export const setLineLevel = StateEffect.define<{ from: number; level: number | null }>({
  map: (value, mapping) => ({ from: mapping.mapPos(value.from, -1), level: value.level }),
});

/**
 * Replaces the whole list of explicit levels. Mapped through the history's changes, each
 * entry follows the text to its right, and the first entry per position is kept.
 */
export const replaceLevels = StateEffect.define<LevelSource>({
  map: (source, mapping) => {
    const out: IndentLevel[] = [];
    const taken = new Set<number>();
    for (const entry of entriesOf(source)) {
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

/** The level of the entry at `from`, the first one there if an edit brought several together. */
function levelAt(set: LevelSet, from: number): number | undefined {
  let found: number | undefined;
  set.between(from, from, (at, _to, mark) => {
    if (at !== from) return;
    found = mark.level;
    return false;
  });
  return found;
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

// Every entry follows the text, staying at its line's start when text is typed there. Only an
// entry that lies inside a deletion can have lost its line: it goes when the deletion took the
// whole line with a line break.
function mapEntries(set: LevelSet, tr: Transaction): LevelSet {
  const doc = tr.startState.doc;
  const removed = new Set<number>();
  tr.changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    if (inserted.length > 0 || toA <= fromA) return;
    set.between(fromA, toA, (at) => {
      const line = doc.lineAt(at);
      const lineGone =
        (line.to < doc.length && fromA <= line.from && toA >= line.to + 1) ||
        (line.from > 0 && fromA <= line.from - 1 && toA >= line.to);
      if (lineGone) removed.add(at);
    });
  });
  const kept =
    removed.size === 0
      ? set
      : set.update({
          filter: (at) => !removed.has(at),
          filterFrom: Math.min(...removed),
          filterTo: Math.max(...removed),
        });
  return kept.map(tr.changes);
}

// Whether the set holds an entry after `pos`.
function hasEntryAfter(set: LevelSet, pos: number, end: number): boolean {
  let found = false;
  if (pos < end) {
    set.between(pos + 1, end, () => {
      found = true;
      return false;
    });
  }
  return found;
}

// A line broken or pasted into takes the level of the line it came from; a heading among the
// new lines sets the level for the lines after it. Answers the entries to set (null: remove)
// by line start in the new text.
function levelNewLines(mapped: LevelSet, before: LevelSet, tr: Transaction): Map<number, IndentLevel | null> {
  const changes = new Map<number, IndentLevel | null>();
  const oldDoc = tr.startState.doc;
  const newDoc = tr.state.doc;
  tr.changes.iterChanges((fromA, _toA, fromB, toB, inserted) => {
    if (inserted.lines < 2) return;
    const oldHeadings = headingsOfText(oldDoc);
    const newHeadings = headingsOfText(newDoc);
    const oldLine = oldDoc.lineAt(fromA);
    let running = oldHeadings.get(oldLine.number) ?? levelAt(before, oldLine.from) ?? 0;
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
      const existing = changes.has(line.from) ? changes.get(line.from)?.level : levelAt(mapped, line.from);
      if (existing !== undefined) running = existing;
      else if (running !== 0) changes.set(line.from, { from: line.from, level: running });
    }
  });
  return changes;
}

/**
 * The entries of `set` from `from` to `to` (with `changes` applied) held to the field's rules;
 * entries outside that stretch are known to keep them. Answers the set with the stretch
 * replaced, and whether that changed any entry of the stretch.
 */
function cleanStretch(
  set: LevelSet,
  changes: ReadonlyMap<number, IndentLevel | null>,
  doc: Text,
  from: number,
  to: number,
): { set: LevelSet; changed: boolean } {
  const old: IndentLevel[] = [];
  const stretch = new Map<number, IndentLevel>();
  set.between(from, to, (at, _to, mark) => {
    const entry = { from: at, level: mark.level };
    old.push(entry);
    if (!stretch.has(at)) stretch.set(at, entry);
  });
  for (const [at, entry] of changes) {
    if (entry === null) stretch.delete(at);
    else stretch.set(at, entry);
  }
  const kept = cleanLevels(stretch.values(), doc);
  const changed =
    kept.length !== old.length || kept.some((entry, i) => entry.from !== old[i]!.from || entry.level !== old[i]!.level);
  if (!changed) return { set, changed };
  const add = kept.map((entry) => markOf(entry.level).range(entry.from));
  return { set: set.update({ filter: (at) => at < from || at > to, filterFrom: from, filterTo: to, add }), changed };
}

// Sets that only moved with the text from the set of the state before: no level changed.
const movedWithText = new WeakMap<LevelSet, LevelSet>();

function sameLevels(a: readonly IndentLevel[], b: readonly IndentLevel[]): boolean {
  return a.length === b.length && a.every((entry, i) => entry.from === b[i]!.from && entry.level === b[i]!.level);
}

function sameSets(a: LevelSet, b: LevelSet): boolean {
  const x = a.iter();
  const y = b.iter();
  for (; x.value && y.value; x.next(), y.next()) if (x.from !== y.from || x.value.level !== y.value.level) return false;
  return !x.value && !y.value;
}

/**
 * The explicit levels with the field's rules applied: sorted, one per line, only at starts of
 * lines that are no model heading, clamped. An equal list gives back `previous`.
 */
export function cleanLevels(
  list: Iterable<IndentLevel>,
  doc: Text,
  previous?: readonly IndentLevel[],
): readonly IndentLevel[] {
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
export const indentLevelsField = StateField.define<LevelSet>({
  create: () => RangeSet.empty,
  update(value, tr) {
    const effects = tr.effects.filter((e) => e.is(setLineLevel) || e.is(replaceLevels));
    if (!tr.docChanged && effects.length === 0) return value;
    // The whole list, once an effect or an edit without a known stretch needs it.
    let list: IndentLevel[] | null = null;
    if (tr.docChanged) {
      const shift = inLineShift(tr);
      const mapped = value.size > 0 ? mapEntries(value, tr) : value;
      const changes = levelNewLines(mapped, value, tr);
      const stretch = effects.length === 0 ? editedStretch(tr) : null;
      if (stretch) {
        const cleaned = cleanStretch(mapped, changes, tr.state.doc, stretch.from, stretch.to);
        if (shift && changes.size === 0 && !cleaned.changed) {
          // A keystroke inside a line moved the entries after it and changed no level.
          if (shift.delta === 0 || !hasEntryAfter(value, shift.at, tr.startState.doc.length)) return value;
          movedWithText.set(cleaned.set, value);
          return cleaned.set;
        }
        return sameSets(value, cleaned.set) ? value : cleaned.set;
      }
      const entries = new Map<number, IndentLevel>();
      for (const entry of levelsIn(mapped)) if (!entries.has(entry.from)) entries.set(entry.from, entry);
      for (const [at, entry] of changes) {
        if (entry === null) entries.delete(at);
        else entries.set(at, entry);
      }
      list = [...entries.values()];
    }
    list ??= [...levelsIn(value)];
    for (const effect of effects) {
      if (effect.is(setLineLevel)) {
        const { from, level } = effect.value;
        list = list.filter((entry) => entry.from !== from);
        if (level !== null) list.push({ from, level: clampLevel(level) });
      } else if (effect.is(replaceLevels)) {
        list = entriesOf(effect.value).map((entry) => ({ ...entry }));
      }
    }
    const previous = levelsIn(value);
    const cleaned = cleanLevels(list, tr.state.doc, previous);
    if (cleaned === previous) return value;
    const set = levelSetOf(cleaned);
    lists.set(set, cleaned);
    return set;
  },
});

/** Whether an update changed the level of a line, not only moved the entries with the text. */
export function levelsChangedIn(update: { startState: EditorState; state: EditorState; changes: ChangeDesc }): boolean {
  const before = update.startState.field(indentLevelsField, false);
  const after = update.state.field(indentLevelsField, false);
  if (before === after || (before && after && movedWithText.get(after) === before)) return false;
  if (!before || !after || before.size !== after.size) return true;
  const a = before.iter();
  const b = after.iter();
  for (; a.value && b.value; a.next(), b.next()) {
    if (update.changes.mapPos(a.from, -1) !== b.from || a.value.level !== b.value.level) return true;
  }
  return false;
}

/** Levels per line: `levels[n]` is the level of line n (index 0 unused). */
export interface LineLevels {
  levels: number[];
  headings: ReadonlyMap<number, number>;
}

/** Heading lines at their level, every other line at 0. */
function naturalLevels(state: EditorState): LineLevels {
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
  for (const entry of explicitLevels(state)) {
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
  const set = state.field(indentLevelsField, false);
  return (set && levelAt(set, line.from)) ?? 0;
}

/**
 * Calls `visit` with the effective level of each line from `fromLine` on, until it answers
 * false: one walk over the lines and the explicit levels together, not a lookup per line.
 */
export function walkEffectiveLevels(
  state: EditorState,
  fromLine: number,
  visit: (line: number, level: number) => boolean,
): void {
  const { doc } = state;
  if (fromLine > doc.lines) return;
  const { headingLevels } = noteLinesOf(doc);
  const entries = (state.field(indentLevelsField, false) ?? (RangeSet.empty as LevelSet)).iter(doc.line(fromLine).from);
  for (let n = fromLine; n <= doc.lines; n++) {
    let level = headingLevels[n] ?? 0;
    if (level === 0) {
      const from = doc.line(n).from;
      while (entries.value && entries.from < from) entries.next();
      if (entries.value && entries.from === from) level = entries.value.level;
    }
    if (!visit(n, level)) return;
  }
}

/** The heading level of a line for the editing rules: 0 in a pill or in code. */
export function headingLevelAt(state: EditorState, line: Line): number {
  if (noteLinesOf(state.doc).pillOfLine[line.number]! >= 0) return 0;
  const level = headingMarks(line.text);
  if (level === 0 || inCodeBlock(state, line)) return 0;
  return level;
}
