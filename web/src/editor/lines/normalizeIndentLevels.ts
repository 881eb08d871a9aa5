// Stored levels come from older versions of the indent model and from a snapshot that may have
// been edited by hand; they are brought to the current model before the editor uses them.
import type { Text } from "@codemirror/state";
import type { IndentLevel } from "../../documents/noteTabs";
import { clampLevel, headingsOfText } from "./indentLevels";
import { linesOfDoc, noteDoc } from "./noteDoc";
import { noteLinesOf } from "./noteLines";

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
 * missing). Invalid entries are dropped; of several for one line the last wins. Given the
 * `Text` the editor state is then made with, the line pass taken here is the state's too.
 */
export function normalizeIndentLevels(
  text: string | Text,
  entries: readonly unknown[] | undefined,
  version: number | undefined,
): IndentLevel[] {
  const stored = Array.isArray(entries) ? entries : [];
  if (version === 3 && stored.length === 0) return [];
  const doc = typeof text === "string" ? noteDoc(text) : text;
  const valid = validEntries(doc, stored);
  const result: IndentLevel[] = [];
  if (version === 3) {
    for (const [line, level] of [...valid].sort((a, b) => a[0] - b[0]))
      result.push({ from: doc.line(line).from, level });
    return result;
  }
  const { headingLevels } = noteLinesOf(doc);
  // The level of the last heading; in version 2 entries do not carry on, without a version they do.
  const carries = version !== 2;
  let running = 0;
  // Line starts are counted along instead of looked up.
  const lines = linesOfDoc(doc);
  let from = 0;
  for (let n = 1; n <= lines.length; n++) {
    const lineFrom = from;
    from += lines[n - 1]!.length + 1;
    const heading = headingLevels[n]!;
    if (heading !== 0) {
      running = heading;
      continue;
    }
    let level = running;
    if (valid.size !== 0) {
      level = valid.get(n) ?? running;
      if (carries) running = level;
    }
    if (level !== 0) result.push({ from: lineFrom, level });
  }
  return result;
}
