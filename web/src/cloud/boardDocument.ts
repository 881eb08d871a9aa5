// A note's Markdown as the board's rich-text document: a JSON tree of typed nodes. The reading is
// deliberately simple (line rules, flat lists, one mark per text) because that is what the board
// shows; it never fails, whatever the text.
import { parsePillHeader, pillBodyPrefix } from "../documents/pillHeader";

/** A mark of a text node. Marks never nest: a text carries at most one. */
export type BoardMark =
  | { type: "code" }
  | { type: "bold" }
  | { type: "strike" }
  | { type: "italic" }
  | { type: "link"; attrs: { href: string } };

export interface BoardText {
  type: "text";
  text: string;
  marks?: [BoardMark];
}

interface BoardParagraph {
  type: "paragraph";
  content: BoardText[];
}

interface BoardHeading {
  type: "heading";
  attrs: { level: number };
  content: BoardText[];
}

interface BoardCodeBlock {
  type: "codeBlock";
  attrs: { language?: string };
  content: [BoardText];
}

interface BoardQuote {
  type: "blockquote";
  content: [BoardParagraph];
}

interface BoardListItem {
  type: "listItem";
  content: [BoardParagraph];
}

interface BoardList {
  type: "bulletList" | "orderedList";
  content: BoardListItem[];
}

interface BoardTaskItem {
  type: "taskItem";
  attrs: { checked: boolean };
  content: [BoardParagraph];
}

interface BoardTaskList {
  type: "taskList";
  content: BoardTaskItem[];
}

interface BoardCapsule {
  type: "capsule";
  attrs: { title: string; checked: boolean; collapsed: false };
  content: (BoardParagraph | BoardTaskList)[];
}

export type BoardBlock =
  BoardParagraph | BoardHeading | BoardCodeBlock | BoardQuote | BoardList | BoardTaskList | BoardCapsule;

export interface BoardDocument {
  type: "doc";
  content: BoardBlock[];
}

/** How a block list is read: the note itself, or the body of a pill (paragraphs and tasks only). */
type BoardMode = "normal" | "pill";

/** The note's lines: CR LF read as LF. */
export function boardLines(text: string): string[] {
  return text.replace(/\r\n/g, "\n").split("\n");
}

const isBlank = (line: string) => line.trim() === "";
const fence = /^\s*```/;
const heading = /^(#{1,6})\s+([\s\S]*)$/;
const quote = /^\s*>/;
const taskLine = /^\s*[-*+]\s+\[([ xX])\]\s+([\s\S]*)$/;
const bulletLine = /^\s*[-*+]\s+([\s\S]*)$/;
const numberedLine = /^\s*\d+\.\s+([\s\S]*)$/;

// The destinations a board link may have; any other link stays text.
const allowedLink = /^(?:https?|mailto):/i;

interface InlineRule {
  pattern: RegExp;
  node(match: RegExpExecArray): BoardText | null;
}

const marked = (text: string, mark: BoardMark): BoardText => ({ type: "text", text, marks: [mark] });

// Tried in this order at every position; each must match exactly there (sticky).
const inlineRules: InlineRule[] = [
  { pattern: /`([^`]+)`/y, node: (m) => marked(m[1]!, { type: "code" }) },
  { pattern: /\*\*([^*]+)\*\*/y, node: (m) => marked(m[1]!, { type: "bold" }) },
  { pattern: /__([^_]+)__/y, node: (m) => marked(m[1]!, { type: "bold" }) },
  { pattern: /~~([^~]+)~~/y, node: (m) => marked(m[1]!, { type: "strike" }) },
  { pattern: /\*([^*\n]+)\*/y, node: (m) => marked(m[1]!, { type: "italic" }) },
  { pattern: /_([^_\n]+)_/y, node: (m) => marked(m[1]!, { type: "italic" }) },
  {
    pattern: /\[([^\]]+)\]\(([^)\s]+)\)/y,
    node: (m) => (allowedLink.test(m[2]!) ? marked(m[1]!, { type: "link", attrs: { href: m[2]! } }) : null),
  },
];

/** The text nodes of a line or a paragraph's text; the empty text gives one node of a single space. */
export function boardInline(text: string): BoardText[] {
  const nodes: BoardText[] = [];
  let plain = "";
  let position = 0;
  scan: while (position < text.length) {
    for (const rule of inlineRules) {
      rule.pattern.lastIndex = position;
      const match = rule.pattern.exec(text);
      const node = match && rule.node(match);
      if (match && node) {
        if (plain !== "") nodes.push({ type: "text", text: plain });
        plain = "";
        nodes.push(node);
        position += match[0].length;
        continue scan;
      }
    }
    plain += text[position];
    position += 1;
  }
  if (plain !== "") nodes.push({ type: "text", text: plain });
  return nodes.length > 0 ? nodes : [{ type: "text", text: " " }];
}

/** A paragraph of the text; a blank text gives an empty paragraph. */
function boardParagraph(text: string): BoardParagraph {
  return { type: "paragraph", content: isBlank(text) ? [] : boardInline(text) };
}

// True when a line would start a block of its own in normal mode (rules 2 to 5, 7, 8), so that a
// paragraph ends before it.
function startsBlock(line: string): boolean {
  return (
    fence.test(line) ||
    parsePillHeader(line) !== null ||
    heading.test(line) ||
    quote.test(line) ||
    bulletLine.test(line) ||
    numberedLine.test(line)
  );
}

/** The blocks of the lines, read from the first on; at each line the first matching rule wins. */
function boardBlocks(lines: string[], mode: BoardMode): BoardBlock[] {
  const blocks: BoardBlock[] = [];
  const normal = mode === "normal";
  let i = 0;
  while (i < lines.length) {
    const line = lines[i]!;
    if (isBlank(line)) {
      i += 1;
      continue;
    }

    if (normal && fence.test(line)) {
      const language = line.replace(fence, "").trim();
      const code: string[] = [];
      i += 1;
      while (i < lines.length && !fence.test(lines[i]!)) code.push(lines[i++]!);
      i += 1; // the closing fence, when there is one
      blocks.push({
        type: "codeBlock",
        attrs: language === "" ? {} : { language },
        content: [{ type: "text", text: code.length > 0 ? code.join("\n") : " " }],
      });
      continue;
    }

    const pill = normal ? parsePillHeader(line) : null;
    if (pill) {
      const prefix = pillBodyPrefix(pill.indent);
      const body: string[] = [];
      i += 1;
      while (i < lines.length && lines[i]!.startsWith(prefix)) body.push(lines[i++]!.slice(prefix.length));
      const content = boardBlocks(body, "pill") as (BoardParagraph | BoardTaskList)[];
      blocks.push({
        type: "capsule",
        attrs: { title: pill.title, checked: pill.checked, collapsed: false },
        content: content.length > 0 ? content : [boardParagraph("")],
      });
      continue;
    }

    const title = normal ? heading.exec(line) : null;
    if (title) {
      blocks.push({ type: "heading", attrs: { level: title[1]!.length }, content: boardInline(title[2]!) });
      i += 1;
      continue;
    }

    if (normal && quote.test(line)) {
      const parts: string[] = [];
      while (i < lines.length && quote.test(lines[i]!)) parts.push(lines[i++]!.replace(/^\s*>\s?/, ""));
      blocks.push({ type: "blockquote", content: [boardParagraph(parts.join(" "))] });
      continue;
    }

    if (taskLine.test(line)) {
      const items: BoardTaskItem[] = [];
      let task: RegExpExecArray | null;
      while (i < lines.length && (task = taskLine.exec(lines[i]!))) {
        items.push({ type: "taskItem", attrs: { checked: task[1] !== " " }, content: [boardParagraph(task[2]!)] });
        i += 1;
      }
      blocks.push({ type: "taskList", content: items });
      continue;
    }

    const list = normal ? (bulletLine.test(line) ? bulletLine : numberedLine.test(line) ? numberedLine : null) : null;
    if (list) {
      const items: BoardListItem[] = [];
      let item: RegExpExecArray | null;
      while (i < lines.length && !taskLine.test(lines[i]!) && (item = list.exec(lines[i]!))) {
        items.push({ type: "listItem", content: [boardParagraph(item[1]!)] });
        i += 1;
      }
      blocks.push({ type: list === bulletLine ? "bulletList" : "orderedList", content: items });
      continue;
    }

    const run = [line];
    i += 1;
    while (
      i < lines.length &&
      !isBlank(lines[i]!) &&
      !taskLine.test(lines[i]!) &&
      !(normal && startsBlock(lines[i]!))
    ) {
      run.push(lines[i++]!);
    }
    blocks.push(boardParagraph(run.join("\n")));
  }
  return blocks;
}

/** The board document of a note's text, and the text itself as the board's plain copy. */
export function markdownToBoardDocument(text: string): { doc: BoardDocument; plain: string } {
  const content = boardBlocks(boardLines(text), "normal");
  return { doc: { type: "doc", content: content.length > 0 ? content : [boardParagraph("")] }, plain: text };
}
