// Stored levels come from older versions of the indent model and from a snapshot that may have
// been edited by hand; they are brought to the current model before the editor uses them.
import { Text } from "@codemirror/state";
import type { IndentLevel } from "../documents/noteTabs";
import { clampLevel, headingsOfText, inheritedLevelsOfText } from "./indentLevels";

function validEntries(doc: Text, entries: readonly unknown[]): Map<number, number> {
  const headings = headingsOfText(doc);
  const byLine = new Map<number, number>();
  for (const entry of entries) {
    if (typeof entry !== "object" || entry === null) continue;
    const { from, level } = entry as { from?: unknown; level?: unknown };
    if (typeof from !== "number" || !Number.isInteger(from) || from < 0 || from > doc.length) continue;
    if (typeof level !== "number" || !Number.isFinite(level)) continue;
    const line = doc.lineAt(from);
    if (line.from !== from || headings.has(line.number)) continue;
    byLine.set(line.number, clampLevel(level));
  }
  return byLine;
}

/**
 * The levels of model version 3 for a text, from stored entries of model `version` (3, 2 or
 * missing). Invalid entries are dropped; of several for one line the last wins.
 */
export function normalizeIndentLevels(text: string, entries: readonly unknown[] | undefined, version: number | undefined): IndentLevel[] {
  const stored = Array.isArray(entries) ? entries : [];
  if (version === 3 && stored.length === 0) return [];
  const doc = Text.of(text.split("\n"));
  const valid = validEntries(doc, stored);
  const result: IndentLevel[] = [];
  if (version === 3) {
    for (const [line, level] of [...valid].sort((a, b) => a[0] - b[0])) result.push({ from: doc.line(line).from, level });
    return result;
  }
  const headings = headingsOfText(doc);
  const inherited = version === 2 ? inheritedLevelsOfText(doc) : null;
  let running = 0;
  for (let n = 1; n <= doc.lines; n++) {
    const heading = headings.get(n);
    if (heading !== undefined) {
      running = heading;
      continue;
    }
    const explicit = valid.get(n);
    let level: number;
    if (inherited) level = explicit ?? inherited[n]!;
    else level = running = explicit ?? running;
    if (level !== 0) result.push({ from: doc.line(n).from, level });
  }
  return result;
}
