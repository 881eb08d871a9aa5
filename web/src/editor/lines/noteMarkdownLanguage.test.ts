import { commonmarkLanguage } from "@codemirror/lang-markdown";
import { syntaxTree } from "@codemirror/language";
import type { Tree } from "@lezer/common";
import type { MarkdownParser } from "@lezer/markdown";
import { describe, expect, it } from "vitest";
import { noteMarkdownExtensions } from "../../documents/markdownParser";
import { longParagraphLength, noteMarkdownLanguage } from "./noteMarkdownLanguage";
import { languageState } from "../testing/editorFixture";
import { randomNote, seeded } from "../testing/randomNotes";

function nodeNames(text: string): string[] {
  const names: string[] = [];
  syntaxTree(languageState(text)).iterate({ enter: (node) => void names.push(node.name) });
  return names;
}

describe("the Markdown language", () => {
  it("reads no Setext heading under a paragraph", () => {
    expect(nodeNames("Título\n===\n\notro\n---").some((name) => name.startsWith("SetextHeading"))).toBe(false);
  });

  it.each([
    ["a GFM table", "| a | b |\n|---|---|\n| 1 | 2 |", "Table"],
    ["strikethrough", "~~tachado~~", "Strikethrough"],
    ["a task", "- [ ] tarea", "Task"],
    ["superscript", "x^2^", "Superscript"],
    ["inline HTML, as Markdown's own node", "texto <b>negrita</b>", "HTMLTag"],
    ["an HTML block, as Markdown's own node", "<div>\nbloque\n</div>", "HTMLBlock"],
  ])("parses %s", (_what, text, node) => {
    expect(nodeNames(text)).toContain(node);
  });

  it("keeps the library's language data", () => {
    const tokens = languageState("texto").languageDataAt<{ block?: { open: string } }>("commentTokens", 0);
    expect(tokens[0]?.block?.open).toBe("<!--");
  });
});

// Every node as name and range, so that two trees compare position by position.
function nodeList(tree: Tree): string[] {
  const out: string[] = [];
  tree.iterate({ enter: (node) => void out.push(`${node.name} ${node.from}-${node.to}`) });
  return out;
}

const noteParser = noteMarkdownLanguage.parser as MarkdownParser;
// The library's parser with the note extensions alone, without what this language adds.
const withoutLimit = (commonmarkLanguage.parser as MarkdownParser).configure(noteMarkdownExtensions);

describe("a very long paragraph", () => {
  const words = (length: number) => "palabra [a](a.md) *x* ".repeat(Math.ceil(length / 22)).slice(0, length);

  it("leaves notes of ordinary paragraphs parsed as without the limit", () => {
    const next = seeded(5150);
    const notes = [
      ...Array.from({ length: 40 }, () => randomNote(next, 40)),
      words(longParagraphLength),
      `> ${words(longParagraphLength - 2)}`,
      `[ref]: ref.md\n\n${words(2000)}\n${words(2000)}`,
    ];
    for (const text of notes)
      expect(nodeList(noteParser.parse(text)), text.slice(0, 200)).toEqual(nodeList(withoutLimit.parse(text)));
  });

  it.each([
    ["one line", (long: string) => long, "Document Paragraph"],
    ["several lines", (long: string) => `${long.slice(0, 1000)}\n${long}`, "Document Paragraph"],
    ["in a quote", (long: string) => `> ${long}`, "Document Blockquote QuoteMark Paragraph"],
    ["in a list item", (long: string) => `- ${long}`, "Document BulletList ListItem ListMark Paragraph"],
    ["a first line of pipes", (long: string) => `${long.replaceAll(" ", "|")}\n|-|-|`, "Document Paragraph"],
  ])("stands as a paragraph without inline content, on %s", (_where, text, names) => {
    const long = words(longParagraphLength + 1);
    const tree = noteParser.parse(text(long));
    const found: string[] = [];
    tree.iterate({ enter: (node) => void found.push(node.name) });
    expect(found.join(" ")).toBe(names);
    expect(tree.topNode.lastChild?.lastChild?.to ?? tree.topNode.lastChild?.to).toBe(text(long).length);
  });

  it("leaves a long task and a long table parsed as such", () => {
    const long = "palabra ".repeat(Math.ceil(longParagraphLength / 8) + 1);
    for (const [text, node] of [
      [`- [ ] ${long}`, "TaskMarker"],
      [`| a | b |\n|---|---|\n| ${long} | c |`, "TableCell"],
    ] as const) {
      expect(nodeList(noteParser.parse(text)).some((entry) => entry.startsWith(`${node} `))).toBe(true);
    }
  });

  it("keeps the blocks around it parsed", () => {
    const text = `# Título [a](a.md)\n\n${words(longParagraphLength + 10)}\n\nfin *x*`;
    const names = nodeList(noteParser.parse(text)).map((entry) => entry.split(" ")[0]);
    expect(names).toEqual([
      "Document",
      "ATXHeading1",
      "HeaderMark",
      "Link",
      "LinkMark",
      "LinkMark",
      "LinkMark",
      "URL",
      "LinkMark",
      "Paragraph",
      "Paragraph",
      "Emphasis",
      "EmphasisMark",
      "EmphasisMark",
    ]);
  });
});
