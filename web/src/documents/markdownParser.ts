// The one Markdown parser of the page's documents, configured as the editor's Markdown language
// is (CommonMark with GFM, sub- and superscript and emoji, without Setext headings), so that the
// link scanner and the editor read the same links out of a note.
import { Emoji, GFM, parser, Subscript, Superscript, type MarkdownParser } from "@lezer/markdown";

/** The Markdown extensions the editor's language uses, for the editor to share. */
export const noteMarkdownExtensions = [GFM, Subscript, Superscript, Emoji, { remove: ["SetextHeading"] }];

/** The parser of notes. */
export const noteMarkdownParser: MarkdownParser = parser.configure(noteMarkdownExtensions);

/** The same parser without HTML blocks, to read tags inside a block as inline HTML. */
export const inlineHtmlParser: MarkdownParser = noteMarkdownParser.configure({ remove: ["HTMLBlock"] });
