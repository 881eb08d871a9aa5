// Tasks and list items as the editing rules and the decorations recognise them, and where the
// visible text of a line starts once hidden prefixes are taken away.
import type { EditorState, Line } from "@codemirror/state";
import { ensureSyntaxTree, syntaxTree } from "@codemirror/language";
import { noteLinesOf } from "./noteLines";

/** The marker of a task line. */
export interface TaskMarker {
  /** Leading blanks. */
  indent: string;
  /** Offset of the bullet. */
  from: number;
  /** Offset after the closing bracket and the blanks that follow it. */
  to: number;
  /** Offset of "[". */
  markerFrom: number;
  checked: boolean;
  bullet: "-" | "*" | "+";
}

/** A list line of any kind. */
export interface ListItem {
  kind: "task" | "bullet" | "ordered";
  indent: string;
  /** Offset of the marker. */
  from: number;
  /** Offset after the marker and its blanks. */
  to: number;
  /** The marker text that continues the list on a new line. */
  next: string;
  /** For an ordered item: its number and delimiter. */
  number?: number;
  delimiter?: "." | ")";
}

const codeBudgetMs = 100;

// Process-wide: it differs from true only within one synchronous call of withParsedTree.
let parseAhead = true;

/**
 * Runs `read` with the syntax tree as far as the library has parsed it, as its own decorations
 * do, instead of parsing further first; drawing code is rebuilt when the tree grows.
 */
export function withParsedTree<T>(read: () => T): T {
  const before = parseAhead;
  parseAhead = false;
  try {
    return read();
  } finally {
    parseAhead = before;
  }
}

function treeAt(state: EditorState, pos: number) {
  return (parseAhead ? ensureSyntaxTree(state, pos, codeBudgetMs) : null) ?? syntaxTree(state);
}

type SyntaxNode = ReturnType<ReturnType<typeof syntaxTree>["resolveInner"]>;

function hasAncestor(state: EditorState, line: Line, names: readonly string[]): boolean {
  for (let node: SyntaxNode | null = treeAt(state, line.to).resolveInner(line.from, -1); node; node = node.parent) {
    if (names.includes(node.name)) return true;
  }
  return false;
}

const codeBlockNodes = new Set(["FencedCode", "CodeBlock"]);
// Blocks that hold no other block: their inline content is not walked.
const leafBlocks = new Set([
  "Paragraph",
  "ATXHeading1",
  "ATXHeading2",
  "ATXHeading3",
  "ATXHeading4",
  "ATXHeading5",
  "ATXHeading6",
  "SetextHeading1",
  "SetextHeading2",
  "HTMLBlock",
  "LinkReference",
  "HorizontalRule",
  "Table",
]);

/**
 * The fenced and indented code blocks of a tree that touch `from`…`to`, in text order, as
 * [from, to] pairs: what `inFencedCode` and `inCodeBlock` answer there depends on these alone.
 */
export function codeBlocksIn(tree: ReturnType<typeof syntaxTree>, from: number, to: number): number[] {
  const out: number[] = [];
  tree.iterate({
    from,
    to,
    enter: (node) => {
      if (codeBlockNodes.has(node.name)) {
        out.push(node.from, node.to);
        return false;
      }
      return leafBlocks.has(node.name) ? false : undefined;
    },
  });
  return out;
}

/** Whether the line lies in fenced code by the syntax tree. */
export function inFencedCode(state: EditorState, line: Line): boolean {
  return hasAncestor(state, line, ["FencedCode"]);
}

/** Whether the line lies in fenced or indented code by the syntax tree. */
export function inCodeBlock(state: EditorState, line: Line): boolean {
  return hasAncestor(state, line, ["FencedCode", "CodeBlock"]);
}

const taskPattern = /^([ \t]*)([-*+])([ \t]+)(\[([ xX])\])([ \t]+|$)/;

/** The task marker of a line outside fenced code, or null. */
export function taskAt(state: EditorState, line: Line): TaskMarker | null {
  const match = taskPattern.exec(line.text);
  if (!match || inFencedCode(state, line)) return null;
  const indent = match[1]!;
  const markerFrom = line.from + indent.length + 1 + match[3]!.length;
  return {
    indent,
    from: line.from + indent.length,
    to: line.from + match[0].length,
    markerFrom,
    checked: match[5] !== " ",
    bullet: match[2] as TaskMarker["bullet"],
  };
}

// A thematic break: three or more of one of "-", "*", "_", with only spaces and tabs around and
// between them. Read by hand: WebKit runs a pattern with a repeated group uncompiled, trying it
// from every start of the line, which is half a second a call on a line of millions of characters.
function isThematicBreak(text: string): boolean {
  let mark = "";
  let marks = 0;
  for (let i = 0; i < text.length; i++) {
    const char = text[i]!;
    if (char === " " || char === "\t") continue;
    if (mark === "" && (char === "-" || char === "*" || char === "_")) mark = char;
    if (char !== mark) return false;
    marks++;
  }
  return marks >= 3;
}
const bulletPattern = /^([ \t]*)([-*+])([ \t]*)(.*)$/;
const orderedPattern = /^(\s*)(\d+)([.)])([ \t]+)/;

/** The list item of a line outside fenced code, or null. */
export function listItemAt(state: EditorState, line: Line): ListItem | null {
  const text = line.text;
  const task = taskPattern.exec(text);
  if (task) {
    const marker = taskAt(state, line);
    if (!marker) return null;
    return {
      kind: "task",
      indent: marker.indent,
      from: marker.from,
      to: marker.to,
      next: `${marker.indent}${marker.bullet} [ ] `,
    };
  }
  if (isThematicBreak(text)) return null;
  const bullet = bulletPattern.exec(text);
  if (bullet) {
    const [, indent = "", mark = "-", blanks = "", rest = ""] = bullet;
    const glued = blanks === "" && rest !== "";
    if (!glued || (mark === "-" && /^\p{L}/u.test(rest))) {
      if (inFencedCode(state, line)) return null;
      const from = line.from + indent.length;
      return { kind: "bullet", indent, from, to: from + 1 + blanks.length, next: `${indent}${mark} ` };
    }
  }
  const ordered = orderedPattern.exec(text);
  if (ordered) {
    if (inFencedCode(state, line)) return null;
    const [whole, indent = "", digits = "", delimiter = "."] = ordered;
    const number = Number(digits);
    return {
      kind: "ordered",
      indent,
      from: line.from + indent.length,
      to: line.from + whole.length,
      next: `${indent}${number + 1}${delimiter} `,
      number,
      delimiter: delimiter as "." | ")",
    };
  }
  return null;
}

/**
 * Where the visible text of a line starts: after a pill header's prefix, a list marker or a
 * pill body prefix; the line start in code; otherwise after the leading blanks.
 */
export function textStart(state: EditorState, line: Line): number {
  const lines = noteLinesOf(state.doc);
  const index = lines.pillOfLine[line.number]!;
  const pill = index >= 0 ? lines.pills[index]! : null;
  if (pill && pill.headerLine === line.number) return pill.titleFrom;
  const item = listItemAt(state, line);
  if (item) return item.to;
  if (pill) return line.from + pill.bodyPrefix.length;
  if (inCodeBlock(state, line)) return line.from;
  return line.from + /^[ \t]*/.exec(line.text)![0].length;
}
