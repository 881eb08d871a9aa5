import { syntaxTree } from "@codemirror/language";
import { describe, expect, it } from "vitest";
import { languageState } from "./testing/editorFixture";

describe("the Markdown language", () => {
  it("reads no Setext heading under a paragraph", () => {
    const state = languageState("Título\n===\n\notro\n---");
    const names: string[] = [];
    syntaxTree(state).iterate({ enter: (node) => void names.push(node.name) });
    expect(names.some((name) => name.startsWith("SetextHeading"))).toBe(false);
  });
});
