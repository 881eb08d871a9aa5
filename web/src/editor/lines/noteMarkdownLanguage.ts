// The editor's Markdown: the library's language rebuilt on the documents layer's parser
// extensions (GFM, sub- and superscript, emoji, no Setext headings), so that the editor and the
// link scanner read a note alike. A "===" or "---" line under a paragraph is never a heading.
import { commonmarkLanguage } from "@codemirror/lang-markdown";
import { foldNodeProp, HighlightStyle, Language } from "@codemirror/language";
import { tags } from "@lezer/highlight";
import {
  Table,
  type BlockParser,
  type LeafBlockParser,
  type MarkdownConfig,
  type MarkdownParser,
} from "@lezer/markdown";
import { noteMarkdownExtensions } from "../../documents/markdownParser";
import { LongBlockParser } from "./longBlockFragments";

const foldableTables: MarkdownConfig = {
  props: [foldNodeProp.add({ Table: (tree, state) => ({ from: state.doc.lineAt(tree.from).to, to: tree.to }) })],
};

/**
 * Paragraphs longer than this stand in the tree without inline content. The library parses a
 * paragraph's inline content in one piece when the paragraph ends, so a key typed in it waits
 * for all of it: about 50 ms for 100,000 characters of plain words and 200 ms when they are
 * dense with links and emphasis, growing faster than the length. Past this, the paragraph is
 * shown as plain text.
 */
export const longParagraphLength = 100_000;

// Consulted after the library's own leaf parsers (link references, tables, tasks), so those keep
// their reading; only what would have become a plain paragraph is left unparsed.
const plainLongParagraph: LeafBlockParser = {
  nextLine: () => false,
  finish(cx, leaf) {
    if (leaf.content.length <= longParagraphLength) return false;
    cx.addLeafElement(leaf, cx.elt("Paragraph", leaf.start, leaf.start + leaf.content.length));
    return true;
  },
};

const gfmTable = (Table.parseBlock as readonly BlockParser[])[0]!;

const longParagraphs: MarkdownConfig = {
  parseBlock: [
    // The table parser looks for a "|" through the whole first line of every paragraph; a first
    // line this long is no table row anyone reads, and the search would be repeated on every key.
    {
      name: "Table",
      leaf: (cx, leaf) => (leaf.content.length > longParagraphLength ? null : gfmTable.leaf!(cx, leaf)),
    },
    { name: "LongParagraph", leaf: () => plainLongParagraph, after: "TaskList" },
  ],
};

// The language is built here rather than through the library's support bundle: the bundle's
// heading-section fold service would answer for headings that the outline model says do not
// fold, the editor's completion sources are its own, and the bundle parses HTML inside a note
// with the HTML grammar (which brings the CSS and JavaScript grammars along) although no note
// style colours it. HTML in a note stays Markdown's own HTML nodes.
const commonmarkParser = commonmarkLanguage.parser as MarkdownParser;

/** The Markdown language of notes: the library's language data on the note parser. */
export const noteMarkdownLanguage = new Language(
  commonmarkLanguage.data,
  new LongBlockParser(
    commonmarkParser.configure([...noteMarkdownExtensions, foldableTables, longParagraphs]),
    longParagraphLength,
  ),
  [],
  "markdown",
);

/** The token colours of notes. */
export const noteHighlightStyle = HighlightStyle.define([
  { tag: tags.heading1, color: "var(--heading-1)", fontWeight: "700" },
  { tag: tags.heading2, color: "var(--heading-2)", fontWeight: "700" },
  { tag: tags.heading3, color: "var(--heading-3)", fontWeight: "700" },
  { tag: tags.heading4, color: "var(--heading-4)", fontWeight: "700" },
  { tag: tags.heading5, color: "var(--heading-5)", fontWeight: "700" },
  { tag: tags.heading6, fontWeight: "700" },
  { tag: tags.strong, fontWeight: "700" },
  { tag: tags.emphasis, fontStyle: "italic" },
  { tag: tags.strikethrough, textDecoration: "line-through" },
  { tag: tags.link, color: "var(--accent)", textDecoration: "underline" },
  { tag: tags.url, color: "var(--accent)" },
  { tag: tags.monospace, fontFamily: "var(--editor-font, Menlo, monospace)", color: "var(--code-fg)" },
  { tag: tags.quote, color: "var(--muted)", fontStyle: "italic" },
  { tag: tags.processingInstruction, color: "var(--accent)" },
  { tag: tags.contentSeparator, color: "var(--muted)" },
]);
