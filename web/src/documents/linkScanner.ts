// Finds every link, image and autolink destination of a note with the editor's Markdown parser.
// Pill body lines carry a prefix that Markdown would read as indented code, so the note is first
// reduced (prefixes and header indents removed) and every offset is mapped back afterwards.
import {
  definitionAwareParsers,
  inlineHtmlParser,
  normalizeLinkLabel,
  noteMarkdownParser,
  type NoteParsers,
} from "./markdownParser";
import { parsePillHeader, pillBodyPrefix, pillMarker } from "./pillHeader";

/** A range of the note text, in UTF-16 code units. */
export interface TextRange {
  from: number;
  to: number;
}

/** The image a destination belongs to. */
interface ImageOccurrence extends TextRange {
  /** The alt text as written; "" when absent. */
  alt: string;
  /** The title as written without its delimiters; absent when there is none. */
  title?: string;
  /** Only for a sized image tag. */
  width?: number;
}

/** One destination found in a note. */
export interface LinkOccurrence extends TextRange {
  /** An autolink or an address in running text: never a file destination. */
  autolink: boolean;
  /** For the destination of an inline link: the whole link from "[" to ")". */
  link?: TextRange;
  /** For an image source. */
  image?: ImageOccurrence;
}

/**
 * The sized image tag: src, width and optionally alt and title, in this order, each after one
 * blank, in double quotes; nothing else inside the tag.
 */
const imageTagPattern =
  /^<img src="([^"\r\n]+)" width="([1-9][0-9]*)"(?: alt="([^"\r\n]*)")?(?: title="([^"\r\n]*)")?>/;

/** The empty comment that belongs to a sized image tag written right after it. */
export const imageTagTail = "<!---->";

type Tree = ReturnType<typeof noteMarkdownParser.parse>;
type SyntaxNode = Tree["topNode"];

const srcOffset = '<img src="'.length;

interface LineMap {
  noteStart: number;
  reducedStart: number;
  removed: number;
}

const fencePattern = /^ {0,3}(`{3,}|~{3,})(.*)$/;

function fenceCloses(line: string, fence: string): boolean {
  const match = /^ {0,3}(`{3,}|~{3,})[ \t]*$/.exec(line);
  return match !== null && match[1]![0] === fence[0] && match[1]!.length >= fence.length;
}

function reduce(text: string): { reduced: string; lines: LineMap[] } {
  const lines: LineMap[] = [];
  const out: string[] = [];
  let prefix: string | null = null;
  let fence: string | null = null;
  let noteStart = 0;
  let reducedStart = 0;
  for (const line of text.split("\n")) {
    let removed = 0;
    if (prefix !== null && line.startsWith(prefix)) {
      removed = prefix.length;
    } else {
      prefix = null;
      if (fence !== null) {
        if (fenceCloses(line, fence)) fence = null;
      } else {
        const opening = fencePattern.exec(line);
        if (opening && !(opening[1]![0] === "`" && opening[2]!.includes("`"))) {
          fence = opening[1]!;
        } else {
          const header = parsePillHeader(line);
          if (header) {
            removed = header.indent.length;
            prefix = pillBodyPrefix(header.indent);
          }
        }
      }
    }
    const kept = line.slice(removed);
    lines.push({ noteStart, reducedStart, removed });
    out.push(kept);
    noteStart += line.length + 1;
    reducedStart += kept.length + 1;
  }
  return { reduced: out.join("\n"), lines };
}

function mapper(lines: LineMap[]): (offset: number) => number {
  return (offset) => {
    let low = 0;
    let high = lines.length - 1;
    while (low < high) {
      const mid = (low + high + 1) >> 1;
      if (lines[mid]!.reducedStart <= offset) low = mid;
      else high = mid - 1;
    }
    const line = lines[low]!;
    return line.noteStart + line.removed + (offset - line.reducedStart);
  };
}

/** What one reading of the note collects. */
interface Visit {
  parsers: NoteParsers;
  found: LinkOccurrence[];
  /** Whether a link or image without "(" was read: a reference, or brackets taken for one. */
  sawReference: boolean;
}

function opensDestination(node: SyntaxNode | null, slice: (from: number, to: number) => string, base: number): boolean {
  return node !== null && node.name === "LinkMark" && slice(node.from + base, node.to + base) === "(";
}

/** Text by the positions of a tree. */
interface TreeText {
  slice(from: number, to: number): string;
}

// Positions in the tree plus `base` are offsets of the reading; `text` gives the text by tree
// positions. Only the nodes that touch `within` (tree positions) are looked at.
function visit(tree: Tree, text: TreeText, base: number, state: Visit, within?: { from: number; to: number }): void {
  const { found } = state;
  const slice = (from: number, to: number): string => text.slice(from - base, to - base);
  tree.iterate({
    from: within?.from ?? 0,
    ...(within ? { to: within.to } : {}),
    enter(ref) {
      const from = ref.from + base;
      const to = ref.to + base;
      if (ref.name === "HTMLBlock") {
        const blockText = slice(from, to);
        if (!imageTagPattern.test(blockText)) return false;
        visit(state.parsers.inlineHtml.parse(blockText), blockText, from, state);
        return false;
      }
      if (ref.name === "Link" || ref.name === "Image") {
        const marks = ref.node.getChildren("LinkMark");
        if (!marks.some((mark) => opensDestination(mark, slice, base))) state.sawReference = true;
      }
      if (ref.name === "HTMLTag") {
        const match = imageTagPattern.exec(slice(from, to));
        if (!match || match[0].length !== to - from) return;
        const width = Number(match[2]);
        if (!Number.isSafeInteger(width)) return;
        const tail = slice(to, to + imageTagTail.length) === imageTagTail ? imageTagTail.length : 0;
        const image: ImageOccurrence = { from, to: to + tail, alt: match[3] ?? "", width };
        if (match[4] !== undefined) image.title = match[4];
        found.push({ from: from + srcOffset, to: from + srcOffset + match[1]!.length, autolink: false, image });
        return;
      }
      if (ref.name !== "URL") return;
      const node = ref.node;
      const parent = node.parent;
      if (parent?.name === "Link" && opensDestination(node.prevSibling, slice, base)) {
        found.push({ from, to, autolink: false, link: { from: parent.from + base, to: parent.to + base } });
      } else if (parent?.name === "Image" && opensDestination(node.prevSibling, slice, base)) {
        const labelEnd = node.prevSibling!.prevSibling;
        const titleNode = node.nextSibling?.name === "LinkTitle" ? node.nextSibling : null;
        const image: ImageOccurrence = {
          from: parent.from + base,
          to: parent.to + base,
          alt: slice(parent.from + base + 2, (labelEnd?.from ?? parent.from + 2) + base),
        };
        if (titleNode) image.title = slice(titleNode.from + base + 1, titleNode.to + base - 1);
        found.push({ from, to, autolink: false, image });
      } else if (parent?.name === "LinkReference") {
        found.push({ from, to, autolink: false });
      } else {
        found.push({ from, to, autolink: true });
      }
    },
  });
}

/** The labels of the reference definitions of a parsed note, normalized. */
function definedLabels(tree: Tree, text: TreeText, within?: { from: number; to: number }): Set<string> {
  const labels = new Set<string>();
  tree.iterate({
    ...(within ?? {}),
    enter(ref) {
      if (ref.name !== "LinkReference") return;
      const label = ref.node.getChild("LinkLabel");
      if (label) labels.add(normalizeLinkLabel(text.slice(label.from + 1, label.to - 1)));
      return false;
    },
  });
  return labels;
}

const plainParsers: NoteParsers = { note: noteMarkdownParser, inlineHtml: inlineHtmlParser };

/** What one plain reading of a text found. */
export interface PlainLinkReading {
  /** The destinations, with offsets into the text. */
  found: LinkOccurrence[];
  /** Whether bracketed text was taken for a reference: then the defined labels decide. */
  sawReference: boolean;
  /** The labels of the reference definitions of the text, normalized. */
  labels: ReadonlySet<string>;
}

function mapped(found: LinkOccurrence[], lines: LineMap[]): LinkOccurrence[] {
  const map = mapper(lines);
  const range = <T extends TextRange>(r: T): T => ({ ...r, from: map(r.from), to: map(r.to) });
  return found.map((occurrence) => {
    const result: LinkOccurrence = range(occurrence);
    if (occurrence.link) result.link = range(occurrence.link);
    if (occurrence.image) result.image = range(occurrence.image);
    return result;
  });
}

const noLabels: ReadonlySet<string> = new Set();

/**
 * Reads a text with the plain parser, which takes every bracketed text for a reference. Texts
 * that stand on their own (whole notes, or stretches the block parser reads alike) can be read
 * apart and their readings joined.
 */
export function readLinksPlainly(text: string): PlainLinkReading {
  const { reduced, lines } = reduce(text);
  const tree = noteMarkdownParser.parse(reduced);
  const visitState: Visit = { parsers: plainParsers, found: [], sawReference: false };
  visit(tree, reduced, 0, visitState);
  // A definition holds "]:" and every reading of the labels needs a walk of the tree.
  const labels = reduced.includes("]:") ? definedLabels(tree, reduced) : noLabels;
  return { found: mapped(visitState.found, lines), sawReference: visitState.sawReference, labels };
}

/**
 * `readLinksPlainly` of `stretch`, the text from `from` of a whole text, read from `tree`: a tree
 * of the whole text by a parser configured as the plain one (the editor's Markdown language),
 * parsed past the stretch, which must stand on its own as for `readLinksPlainly`. Null where a
 * pill's prefixes are taken out of the stretch before reading: there the tree read other text.
 */
export function readLinksInTree(tree: Tree, stretch: string, from: number): PlainLinkReading | null {
  // Only a pill header starts taking prefixes out; looking for its marker first spares splitting
  // a long stretch into lines on every key.
  if (stretch.includes(pillMarker) && reduce(stretch).lines.some((line) => line.removed > 0)) return null;
  const to = from + stretch.length;
  const text: TreeText = { slice: (a, b) => stretch.slice(a - from, b - from) };
  const visitState: Visit = { parsers: plainParsers, found: [], sawReference: false };
  visit(tree, text, -from, visitState, { from, to });
  const found = visitState.found.filter((occurrence) => {
    const range = occurrence.link ?? occurrence.image ?? occurrence;
    return range.from >= 0 && range.to <= stretch.length;
  });
  const labels = stretch.includes("]:") ? definedLabels(tree, text, { from, to }) : noLabels;
  return { found, sawReference: visitState.sawReference, labels };
}

/** The destinations of a text read knowing the note's defined labels (normalized). */
export function readLinksKnowing(text: string, labels: ReadonlySet<string>): LinkOccurrence[] {
  const { reduced, lines } = reduce(text);
  const parsers = definitionAwareParsers(labels);
  const visitState: Visit = { parsers, found: [], sawReference: false };
  visit(parsers.note.parse(reduced), reduced, 0, visitState);
  return mapped(visitState.found, lines);
}

/**
 * Every destination of a note text, in document order, with offsets into that text. The plain
 * parser takes every bracketed text for a reference; when it read one, the note is read again
 * knowing its definitions (which may stand anywhere in it, after their use too), so that
 * undefined ones stay text as in CommonMark.
 */
export function scanLinks(text: string): LinkOccurrence[] {
  const plain = readLinksPlainly(text);
  return plain.sawReference ? readLinksKnowing(text, plain.labels) : plain.found;
}

/** An editor document: an immutable text object whose `toString` gives its whole text. */
export interface TextDocument {
  toString(): string;
}

const scanned = new WeakMap<TextDocument, LinkOccurrence[]>();

/** `scanLinks` of a document, computed once per document object. */
export function linksOf(document: TextDocument): LinkOccurrence[] {
  let links = scanned.get(document);
  if (!links) {
    links = scanLinks(document.toString());
    scanned.set(document, links);
  }
  return links;
}
