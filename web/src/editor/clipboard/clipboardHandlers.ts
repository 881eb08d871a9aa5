// Copy, cut and paste of notes. Whole lines copied in the editor carry their outline levels in a
// clipboard format of our own beside the plain text, and a paste at a line start gives them back.
// A paste inside a pill keeps the pasted lines in the pill; images go first to `pasteImage`.
import { EditorSelection, Prec, Transaction, type EditorState, type Extension } from "@codemirror/state";
import { isolateHistory } from "@codemirror/commands";
import { EditorView } from "@codemirror/view";
import { effectiveLevels, headingsOfText, maxIndentLevel, pillAt, setLineLevel } from "../lines";
import { pasteImage } from "../links";

/** The clipboard format of copied lines with their levels: JSON {text, levels}. */
export const indentClipboardFormat = "application/x-corvela-editor-indent";

/** The name the asynchronous clipboard may give the same data. */
export const webIndentClipboardFormat = `web ${indentClipboardFormat}`;

/** What the own clipboard format holds. */
export interface IndentClipboardData {
  text: string;
  levels: number[];
}

/** The first and last line of a whole-line selection, or null when the selection is none. */
export function wholeLineSelection(state: EditorState): { first: number; last: number } | null {
  if (state.selection.ranges.length !== 1) return null;
  const { from, to, empty } = state.selection.main;
  if (empty) return null;
  const start = state.doc.lineAt(from);
  if (start.from !== from) return null;
  const end = state.doc.lineAt(to);
  if (to === end.from && to !== state.doc.length) return { first: start.number, last: end.number - 1 };
  if (to === end.to) return { first: start.number, last: end.number };
  return null;
}

/** Writes the selected whole lines as plain text and with their levels; true when it did. */
export function copyWithLevels(event: ClipboardEvent, view: EditorView): boolean {
  const data = event.clipboardData;
  const lines = wholeLineSelection(view.state);
  if (!data || !lines) return false;
  const { levels } = effectiveLevels(view.state);
  const { from, to } = view.state.selection.main;
  const text = view.state.sliceDoc(from, to);
  const payload: IndentClipboardData = { text, levels: levels.slice(lines.first, lines.last + 1) };
  data.clearData?.();
  data.setData("text/plain", text);
  data.setData(indentClipboardFormat, JSON.stringify(payload));
  return true;
}

/** The own format's data when it belongs to the plain text exactly, else null. */
export function readIndentData(raw: string, plain: string): IndentClipboardData | null {
  if (raw === "") return null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return null;
  }
  if (typeof parsed !== "object" || parsed === null) return null;
  const { text, levels } = parsed as { text?: unknown; levels?: unknown };
  if (text !== plain || !Array.isArray(levels)) return null;
  if (!levels.every((level) => Number.isInteger(level) && level >= 0 && level <= maxIndentLevel)) return null;
  return { text, levels: levels as number[] };
}

function plainText(data: DataTransfer): string {
  return data.getData("text/plain") || data.getData("text/uri-list");
}

const pasteAnnotations = [isolateHistory.of("full"), Transaction.userEvent.of("input.paste")];

/** Pastes inside a pill: every new line gets the pill's body prefix. True when it handled the paste. */
function pasteIntoPill(event: ClipboardEvent, view: EditorView): boolean {
  const data = event.clipboardData;
  if (!data) return false;
  const { state } = view;
  const text = plainText(data).replace(/\r\n?/g, "\n");
  const sel = state.selection.main;
  const first = state.doc.lineAt(sel.from);
  let last = state.doc.lineAt(sel.to);
  if (!sel.empty && sel.to === last.from && last.number > first.number) last = state.doc.line(last.number - 1);
  const pill = pillAt(state, first.number);
  if (!pill || pillAt(state, last.number) !== pill) return false;
  let from = sel.from;
  if (first.number === pill.headerLine) {
    if (sel.from < pill.titleFrom) {
      if (!sel.empty) return false;
      from = pill.titleFrom;
    }
  } else if (sel.from < first.from + pill.bodyPrefix.length) {
    return false;
  }
  const to = sel.empty ? from : sel.to;
  const insert = text.replace(/\n/g, "\n" + pill.bodyPrefix);
  event.preventDefault();
  view.dispatch({
    changes: { from, to, insert },
    selection: EditorSelection.cursor(from + insert.length),
    annotations: pasteAnnotations,
    scrollIntoView: true,
  });
  return true;
}

/**
 * Pastes lines copied with their levels at a line start, giving each line its level back
 * (headings keep their own). True when it handled the paste.
 */
function pasteWithLevels(event: ClipboardEvent, view: EditorView): boolean {
  const data = event.clipboardData;
  if (!data) return false;
  const plain = data.getData("text/plain");
  const copied = readIndentData(data.getData(indentClipboardFormat) || data.getData(webIndentClipboardFormat), plain);
  const { state } = view;
  const sel = state.selection.main;
  if (!copied || state.doc.lineAt(sel.from).from !== sel.from) return false;
  const changes = state.changes({ from: sel.from, to: sel.to, insert: plain });
  const doc = changes.apply(state.doc);
  const headings = headingsOfText(doc);
  const startLine = doc.lineAt(sel.from).number;
  const count = Math.min(copied.levels.length, plain.split("\n").length, doc.lines - startLine + 1);
  const effects = [];
  for (let i = 0; i < count; i++) {
    const line = doc.line(startLine + i);
    if (headings.has(line.number)) continue;
    const level = copied.levels[i]!;
    effects.push(setLineLevel.of({ from: line.from, level: level === 0 ? null : level }));
  }
  event.preventDefault();
  view.dispatch({
    changes,
    effects,
    selection: EditorSelection.cursor(sel.from + plain.length),
    annotations: pasteAnnotations,
    scrollIntoView: true,
  });
  return true;
}

/** The paste rules in their order; true when one of them took the paste. */
function handlePaste(event: ClipboardEvent, view: EditorView): boolean {
  const data = event.clipboardData;
  if (!data) return false;
  const single = view.state.selection.ranges.length === 1;
  if (single && pasteImage(event, view)) return true;
  // Nothing usable on the clipboard: the library would replace the selection by nothing.
  if (plainText(data) === "") {
    event.preventDefault();
    return true;
  }
  return single && (pasteIntoPill(event, view) || pasteWithLevels(event, view));
}

function cutWithLevels(event: ClipboardEvent, view: EditorView): boolean {
  if (!copyWithLevels(event, view)) return false;
  event.preventDefault();
  const { from, to } = view.state.selection.main;
  view.dispatch({
    changes: { from, to },
    selection: EditorSelection.cursor(from),
    userEvent: "delete.cut",
    scrollIntoView: true,
  });
  return true;
}

/** The editor's copy, cut and paste handlers, before the Markdown language's and the library's. */
export const clipboardHandlers: Extension = Prec.highest(
  EditorView.domEventHandlers({
    copy(event, view) {
      if (!copyWithLevels(event, view)) return false;
      event.preventDefault();
      return true;
    },
    cut: cutWithLevels,
    paste: handlePaste,
  }),
);
