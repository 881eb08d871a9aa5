import { EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { relinkContent } from "../../documents/linkRelinker";
import type { NoteTab } from "../../documents/noteTabs";
import { noteHistory } from "./historyCompartment";
import { indentLevelsField } from "../lines";
import { minimalReplacement, storeChangeFor } from "./storeSync";

describe("minimalReplacement", () => {
  const cases: [string, string, { from: number; to: number; insert: string }][] = [
    ["abc", "abc", { from: 3, to: 3, insert: "" }],
    ["xay", "xby", { from: 1, to: 2, insert: "b" }],
    ["aa", "aaa", { from: 2, to: 2, insert: "a" }],
    ["abcabc", "abc", { from: 3, to: 6, insert: "" }],
    ["", "nuevo", { from: 0, to: 0, insert: "nuevo" }],
  ];
  it.each(cases)("%j to %j", (before, after, change) => {
    expect(minimalReplacement(before, after)).toEqual(change);
    expect(before.slice(0, change.from) + change.insert + before.slice(change.to)).toBe(after);
  });
});

describe("storeChangeFor", () => {
  const tab = (content: string, path: string | null = "/n/sub/n.md"): NoteTab => ({
    id: "t",
    path,
    title: "n.md",
    content,
    dirty: false,
  });
  const stateOf = (doc: string) => EditorState.create({ doc, extensions: [noteHistory(), indentLevelsField] });

  it("relinks a note whose links' targets moved while the note stayed", () => {
    const before = "[x](../otra/x.md)";
    const moves = [{ from: "/n/otra", to: "/n/nueva" }];
    const after = relinkContent(before, "/n/sub/n.md", "/n/sub/n.md", moves).content;
    expect(after).toBe("[x](../nueva/x.md)");
    const change = storeChangeFor(stateOf(before), tab(before), tab(after), moves);
    expect(change?.kind === "replace" && change.state.doc.toString()).toBe(after);
  });

  it("leaves a state alone whose text is not the store's previous text", () => {
    expect(storeChangeFor(stateOf("editado"), tab("viejo"), tab("nuevo"), undefined)).toBeNull();
  });
});
