import { EditorState } from "@codemirror/state";
import { ensureSyntaxTree } from "@codemirror/language";
import { commonmarkLanguage } from "@codemirror/lang-markdown";
import { TreeFragment, type Input, type Parser, type Tree } from "@lezer/common";
import type { MarkdownParser } from "@lezer/markdown";
import { describe, expect, it } from "vitest";
import { noteMarkdownExtensions } from "../../documents/markdownParser";
import { cutAtLongBlocks } from "./longBlockFragments";
import { longParagraphLength, noteMarkdownLanguage } from "./noteMarkdownLanguage";
import { seeded } from "../testing/randomNotes";

function nodeList(tree: Tree): string[] {
  const out: string[] = [];
  tree.iterate({ enter: (node) => void out.push(`${node.name} ${node.from}-${node.to}`) });
  return out;
}

const words = (length: number) => "palabra otra cosa ".repeat(Math.ceil(length / 18)).slice(0, length);
const long = words(3 * longParagraphLength);

// A text input that counts the characters asked for by `read`, the parser's way of looking
// back from a reused piece of the old tree; the lines themselves come through `chunk`.
function countingInput(text: string): Input & { readChars: number } {
  return {
    readChars: 0,
    length: text.length,
    lineChunks: false,
    chunk: (from) => text.slice(from),
    read(from, to) {
      this.readChars += to - from;
      return text.slice(from, to);
    },
  };
}

// Parses `after` again from the tree of `before`, `before` turned into `after` by inserting at `at`.
function reparse(parser: Parser, before: string, at: number, insert: string): { tree: Tree; readChars: number } {
  const after = before.slice(0, at) + insert + before.slice(at);
  const fragments = TreeFragment.applyChanges(TreeFragment.addTree(parser.parse(before)), [
    { fromA: at, toA: at, fromB: at, toB: at + insert.length },
  ]);
  const input = countingInput(after);
  const parse = parser.startParse(input, fragments);
  let tree: Tree | null = null;
  while (!(tree = parse.advance()));
  return { tree, readChars: input.readChars };
}

describe("incremental parses around a very long paragraph", () => {
  const noteParser = noteMarkdownLanguage.parser;
  const libraryParser = (commonmarkLanguage.parser as MarkdownParser).configure(noteMarkdownExtensions);

  it.each([
    ["alone", (line: string) => line],
    ["after other blocks", (line: string) => `# Título\n\nUno [dos](dos.md).\n\n${line}\n\n- fin`],
    ["in a quote", (line: string) => `Antes.\n\n> ${line}`],
    ["in a list item", (line: string) => `- uno\n- ${line}`],
  ])("reads back only a little of it after a key typed at its end, %s", (_where, note) => {
    const text = note(long);
    const at = text.indexOf(long) + long.length;
    // The library alone reads the paragraph back from the edit.
    expect(reparse(libraryParser, text, at, "x").readChars).toBeGreaterThanOrEqual(long.length);
    const { tree, readChars } = reparse(noteParser, text, at, "x");
    expect(readChars).toBeLessThan(1000);
    const after = text.slice(0, at) + "x" + text.slice(at);
    expect(nodeList(tree)).toEqual(nodeList(noteParser.parse(after)));
  });

  it.each([
    ["short paragraphs", (n: number) => `Párrafo ${n} con [enlace](nota${n}.md).`, "\n\n"],
    ["a list", (n: number) => `- elemento ${n} con [enlace](nota${n}.md)`, "\n"],
    ["a quote", (n: number) => `> renglón ${n} de la cita`, "\n>\n"],
  ])("keeps every piece of a long note of %s after a key", (_what, line, between) => {
    const text = Array.from({ length: 8000 }, (_, n) => line(n)).join(between);
    expect(text.length).toBeGreaterThan(longParagraphLength);
    const tree = noteParser.parse(text);
    // At a line's start the old tree's piece before the key ends between two blocks.
    for (const at of [text.indexOf(line(5000)), text.indexOf(line(5000)) + line(5000).length]) {
      const fragments = TreeFragment.applyChanges(TreeFragment.addTree(tree), [
        { fromA: at, toA: at, fromB: at, toB: at + 1 },
      ]);
      expect(cutAtLongBlocks(fragments, longParagraphLength)).toBe(fragments);
    }
  });

  it("gives the tree of a fresh parse after every random edit", () => {
    const next = seeded(1216);
    const inserts = ["a", " ", "\n", "\n\n", "- ", "> ", "[x](x.md)", "# "];
    let state = EditorState.create({
      doc: `# Uno\n\nAlgo.\n\n${words(longParagraphLength + 500)}\n\n- uno\n  - ${words(longParagraphLength + 10)}\n\n> ${words(200)}`,
      extensions: [noteMarkdownLanguage, EditorState.lineSeparator.of("\n")],
    });
    for (let edit = 0; edit < 30; edit++) {
      const length = state.doc.length;
      // Half the edits fall within a few characters of a long line's end, where typing goes on.
      const lineEnds = [state.doc.line(5).to, state.doc.lineAt(Math.floor(length * 0.8)).to];
      const at =
        next() < 0.5
          ? Math.max(0, lineEnds[Math.floor(next() * 2)]! - Math.floor(next() * 5))
          : Math.floor(next() * (length + 1));
      const remove = next() < 0.3 ? Math.min(length - at, 1 + Math.floor(next() * 3)) : 0;
      const insert = remove && next() < 0.5 ? "" : inserts[Math.floor(next() * inserts.length)]!;
      state = state.update({ changes: { from: at, to: at + remove, insert } }).state;
      const tree = ensureSyntaxTree(state, state.doc.length, 60_000)!;
      expect(nodeList(tree), `after edit ${edit}`).toEqual(nodeList(noteParser.parse(state.doc.toString())));
    }
  });
});
