// @vitest-environment jsdom
import { CompletionContext, completionStatus, startCompletion, type CompletionResult } from "@codemirror/autocomplete";
import { ensureSyntaxTree } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";
import { describe, expect, it, vi } from "vitest";
import { enterKey } from "../keys";
import { slashCompletions, typedSlashCommand, type SlashCommandId } from "./slashCompletions";
import { noteView, stateStr, viewsOfEachTest } from "../testing/editorFixture";

const { keep } = viewsOfEachTest();

function mount(doc: string, started: [SlashCommandId, number][] = []): EditorView {
  const { view } = noteView(doc, [], [], {
    onSlashCommand: (command, position) => void started.push([command, position]),
  });
  ensureSyntaxTree(view.state, view.state.doc.length, 5000);
  keep(view);
  return view;
}

function offered(doc: string): CompletionResult | null {
  const view = mount(doc);
  const source = slashCompletions(() => {});
  return source(new CompletionContext(view.state, view.state.selection.main.head, false)) as CompletionResult | null;
}

describe("slash completions", () => {
  // [document, offered commands]
  const cases: [string, string[] | null][] = [
    ["/|", ["/file", "/note"]],
    ["texto\n  /N|", ["/note"]],
    ["hola /fi|", ["/file"]],
    ["hola/|", null],
    ["/x|", null],
    ["/fi1|", null],
    ["ver `código /|`", null],
    ["```\n/|\n```", null],
    ["    código\n    /|", null],
  ];
  it.each(cases)("%j offers %j", (doc, expected) => {
    const result = offered(doc);
    expect(result?.options.map((option) => option.label) ?? null).toEqual(expected);
  });

  it("describe each command and leave the list unfiltered", () => {
    const result = offered("/|")!;
    expect(result.options.map((option) => option.detail)).toEqual(["Adjuntar archivos", "Enlazar otra nota"]);
    expect(result.filter).toBe(false);
  });

  it("when one is chosen, remove the typed command and start it where the slash stood", async () => {
    const started: [SlashCommandId, number][] = [];
    const view = mount("uno /no|", started);
    startCompletion(view);
    await vi.waitFor(() => expect(completionStatus(view.state)).toBe("active"));
    await vi.waitFor(() => expect(enterKey(view)).toBe(true));
    expect(stateStr(view.state)).toBe("uno |");
    expect(started).toEqual([["note", 4]]);
  });
});

describe("a slash command typed in full", () => {
  // [document, command and its start, or null]
  const cases: [string, { command: SlashCommandId; from: number } | null][] = [
    ["/note|", { command: "note", from: 0 }],
    ["hola /FILE|", { command: "file", from: 5 }],
    ["uno\n\t/Note|", { command: "note", from: 5 }],
    ["x/note|", null],
    ["/notes|", null],
    ["/no|te", null],
    ["<a /note>", null],
    ["`/note|`", null],
  ];
  it.each(cases)("%j", (doc, expected) => {
    expect(typedSlashCommand(mount(doc))).toEqual(expected);
  });

  it("Enter with the list closed removes it and starts the command", () => {
    const started: [SlashCommandId, number][] = [];
    const view = mount("Ver /note|", started);
    expect(enterKey(view)).toBe(true);
    expect(stateStr(view.state)).toBe("Ver |");
    expect(started).toEqual([["note", 4]]);
  });
});
