import { syntaxTree } from "@codemirror/language";
import { describe, expect, it } from "vitest";
import { languageState } from "./testing/editorFixture";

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
