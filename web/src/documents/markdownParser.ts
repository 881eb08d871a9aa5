// The one Markdown parser of the page's documents, configured as the editor's Markdown language
// is (CommonMark with GFM, sub- and superscript and emoji, without Setext headings), so that the
// link scanner and the editor read the same links out of a note.
import {
  Emoji,
  GFM,
  InlineContext,
  parser,
  Subscript,
  Superscript,
  type InlineParser,
  type MarkdownParser,
} from "@lezer/markdown";

/** The Markdown extensions the editor's language uses, for the editor to share. */
export const noteMarkdownExtensions = [GFM, Subscript, Superscript, Emoji, { remove: ["SetextHeading"] }];

/** The parser of notes. */
export const noteMarkdownParser: MarkdownParser = parser.configure(noteMarkdownExtensions);

/** The same parser without HTML blocks, to read tags inside a block as inline HTML. */
export const inlineHtmlParser: MarkdownParser = noteMarkdownParser.configure({ remove: ["HTMLBlock"] });

/** A link label as CommonMark matches labels: trimmed, inner white space collapsed, case folded. */
export function normalizeLinkLabel(label: string): string {
  return label
    .trim()
    .replace(/[ \t\r\n]+/g, " ")
    .toLowerCase()
    .toUpperCase();
}

/** The note parser and its sibling without HTML blocks, configured alike. */
export interface NoteParsers {
  note: MarkdownParser;
  inlineHtml: MarkdownParser;
}

/**
 * Parsers that know the note's reference definitions (labels as `normalizeLinkLabel` gives them).
 * The plain parser takes every "[x]" for a reference link, and since a link holds no other link,
 * brackets inside a link's text then hide the link; CommonMark makes "[x]" a reference only when
 * a definition of "x" exists, and leaves its brackets as text otherwise.
 */
export function definitionAwareParsers(labels: ReadonlySet<string>): NoteParsers {
  const extension = { parseInline: [undefinedReferenceParser(labels)] };
  return { note: noteMarkdownParser.configure(extension), inlineHtml: inlineHtmlParser.configure(extension) };
}

const openParen = 40;
const closeParen = 41;
const openBracket = 91;
const closeBracket = 93;
const backslash = 92;

/** An opening "[" or "![" on the parser's delimiter stack; `side` 0 marks one that opens nothing. */
interface BracketOpener {
  type: unknown;
  to: number;
  side: number;
}

// The library keeps its delimiters in an internal list and has no public way to retire an
// opener. This reaches for both; were they to change, the parser falls back to its own reading.
function nearestOpener(cx: InlineContext): BracketOpener | null {
  const parts = (cx as unknown as { parts?: unknown }).parts;
  if (!Array.isArray(parts)) return null;
  for (let i = parts.length - 1; i >= 0; i--) {
    const delimiter = cx.getDelimiterAt(i) as BracketOpener | null;
    if (delimiter?.type !== InlineContext.linkStart && delimiter?.type !== InlineContext.imageStart) continue;
    return typeof delimiter.side === "number" ? delimiter : null;
  }
  return null;
}

/**
 * Runs before the library's own handling of "]": when the bracket pair closed here is neither an
 * inline link nor a reference to a defined label, its opener is retired, and the library then
 * leaves both brackets as text instead of making a link of them.
 */
function undefinedReferenceParser(labels: ReadonlySet<string>): InlineParser {
  return {
    name: "UndefinedReference",
    before: "LinkEnd",
    parse(cx, next, start) {
      if (next !== closeBracket) return -1;
      const opener = nearestOpener(cx);
      if (opener && opener.side !== 0 && !formsLink(cx, opener.to, start, labels)) opener.side = 0;
      return -1;
    },
  };
}

function isSpace(char: number): boolean {
  return char === 32 || char === 9 || char === 10 || char === 13;
}

function skipSpace(cx: InlineContext, pos: number): number {
  while (isSpace(cx.char(pos))) pos++;
  return pos;
}

/** Whether the bracket text from `textFrom` to the "]" at `close` makes a link or image. */
function formsLink(cx: InlineContext, textFrom: number, close: number, labels: ReadonlySet<string>): boolean {
  const after = close + 1;
  if (cx.char(after) === openParen && inlineTailEnd(cx, after) >= 0) return true;
  if (cx.char(after) === openBracket) {
    const labelEnd = linkLabelEnd(cx, after);
    // A full reference "[text][label]" needs its label; a collapsed one "[text][]" the text.
    if (labelEnd > after + 2) return labels.has(normalizeLinkLabel(cx.slice(after + 1, labelEnd - 1)));
  }
  // A shortcut reference "[text]", or a collapsed one.
  return labels.has(normalizeLinkLabel(cx.slice(textFrom, close)));
}

/** The end of a link label "[…]" starting at `open`: no unescaped bracket inside, at most 999 characters; -1 if none. */
function linkLabelEnd(cx: InlineContext, open: number): number {
  for (let pos = open + 1; pos < cx.end && pos <= open + 1000; pos++) {
    const char = cx.char(pos);
    if (char === backslash) pos++;
    else if (char === closeBracket) return pos + 1;
    else if (char === openBracket) return -1;
  }
  return -1;
}

/**
 * The end of an inline link's "(destination "title")" starting at `open`, or -1 when the text
 * there is none. At least as lenient as the library's own reading, so that nothing the library
 * takes for an inline link is retired here.
 */
function inlineTailEnd(cx: InlineContext, open: number): number {
  let pos = skipSpace(cx, open + 1);
  if (cx.char(pos) === closeParen) return pos + 1;
  const destinationEnd = destinationEndAt(cx, pos);
  if (destinationEnd < 0) return -1;
  pos = skipSpace(cx, destinationEnd);
  if (pos > destinationEnd) {
    const titleEnd = titleEndAt(cx, pos);
    if (titleEnd >= 0) pos = skipSpace(cx, titleEnd);
  }
  return cx.char(pos) === closeParen ? pos + 1 : -1;
}

function destinationEndAt(cx: InlineContext, start: number): number {
  if (cx.char(start) === 60 /* < */) {
    for (let pos = start + 1; pos < cx.end; pos++) {
      const char = cx.char(pos);
      if (char === backslash) pos++;
      else if (char === 62 /* > */) return pos + 1;
      else if (char === 60 || char === 10) return -1;
    }
    return -1;
  }
  let depth = 0;
  let pos = start;
  for (; pos < cx.end; pos++) {
    const char = cx.char(pos);
    if (isSpace(char)) break;
    if (char === backslash) pos++;
    else if (char === openParen) depth++;
    else if (char === closeParen && depth-- === 0) break;
  }
  return pos > start ? Math.min(pos, cx.end) : -1;
}

function titleEndAt(cx: InlineContext, start: number): number {
  const opening = cx.char(start);
  const closing = opening === openParen ? closeParen : opening;
  if (opening !== 34 /* " */ && opening !== 39 /* ' */ && opening !== openParen) return -1;
  for (let pos = start + 1; pos < cx.end; pos++) {
    const char = cx.char(pos);
    if (char === backslash) pos++;
    else if (char === closing) return pos + 1;
  }
  return -1;
}
