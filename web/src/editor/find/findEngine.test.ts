// @vitest-environment jsdom
import { foldEffect, foldedRanges } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { findMatches, runFind } from "./findEngine";
import { isPillCollapsed, scanPills } from "../lines";
import { searchHighlightField } from "./searchHighlight";
import { languageState, noteView, stateStr } from "../testing/editorFixture";

const views: EditorView[] = [];
const stops: (() => void)[] = [];
const mount = (marked: string) => {
  const { view } = noteView(marked);
  views.push(view);
  return view;
};
afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

/** The highlighted ranges as "from-to", the current one starred. */
function highlights(view: EditorView): string[] {
  const out: string[] = [];
  view.state.field(searchHighlightField).between(0, view.state.doc.length, (from, to, mark) => {
    out.push(`${from}-${to}${mark.spec.class.includes("cm-search-match-current") ? "*" : ""}`);
  });
  return out;
}

const folds = (view: EditorView): string[] => {
  const out: string[] = [];
  foldedRanges(view.state).between(0, view.state.doc.length, (from, to) => void out.push(`${from}-${to}`));
  return out;
};

describe("findMatches", () => {
  // [case, text, query, matches as "offset:text"]
  const cases: [string, string, string, string[]][] = [
    ["lower case finds capitals", "Casa CASA casa", "casa", ["0:Casa", "5:CASA", "10:casa"]],
    ["case folding reaches accented capitals", "CANCIÓN", "canción", ["0:CANCIÓN"]],
    ["accents are not folded", "canción cancion", "cancion", ["8:cancion"]],
    ["a full stop is a full stop", "a.b axb", "a.b", ["0:a.b"]],
    ["pattern characters stand for themselves", "f(x) = x*2+1 y x2", "x*2+1", ["7:x*2+1"]],
    ["a backslash and braces are literal", "a\\d{2} a12", "\\d{2}", ["1:\\d{2}"]],
    ["no whole-word rule", "pillar", "pill", ["0:pill"]],
    [
      "the word pill in title and body, never in the hidden prefix",
      ":::pill [ ] pill uno\n  otra pill",
      "pill",
      ["12:pill", "28:pill"],
    ],
    ["an indented header hides from its marker to the title", "  :::pill [x]  Pill", "pill", ["15:Pill"]],
    ["a match running from the prefix into the title is hidden", ":::pill [ ] Título", "] t", []],
    ["task markers are never matched", "- [ ] tarea\n  * [x] hecha\ntexto [ ] suelto", "[ ]", ["32:[ ]"]],
    ["a task's hidden range takes its indent and trailing blanks", "  - [ ] a", " a", []],
    ["the text after a task marker is found", "- [ ] ab", "ab", ["6:ab"]],
    ["a task inside a pill body keeps its marker hidden", ":::pill [ ] P\n  - [ ] x", "[ ]", []],
    ["fenced code holds no task", "```\n- [ ] no\n```", "[ ]", ["6:[ ]"]],
    ["overlapping occurrences are taken left to right", "aaaa", "aa", ["0:aa", "2:aa"]],
    ["an empty query has no matches", "texto", "", []],
  ];
  it.each(cases)("%s", (_name, text, query, expected) => {
    expect(findMatches(languageState(text), query).map(({ from, to }) => `${from}:${text.slice(from, to)}`)).toEqual(
      expected,
    );
  });
});

describe("runFind", () => {
  it("find takes the match at the cursor, next the one after it, and highlights every match", () => {
    const view = mount("uno |dos uno dos");
    expect(runFind(view, "dos", "find")).toEqual({ count: 2, index: 0 });
    expect(stateStr(view.state)).toBe("uno <dos> uno dos");
    expect(runFind(view, "dos", "find")).toEqual({ count: 2, index: 0 });
    expect(runFind(view, "dos", "next")).toEqual({ count: 2, index: 1 });
    expect(stateStr(view.state)).toBe("uno dos uno <dos>");
    expect(highlights(view)).toEqual(["4-7", "12-15*"]);
    expect(view.dom.querySelectorAll(".cm-search-match")).toHaveLength(2);
    expect(view.dom.querySelector(".cm-search-match-current")!.textContent).toBe("dos");
  });

  it("wraps around to the first match when none follows the cursor", () => {
    const view = mount("uno dos uno|");
    expect(runFind(view, "uno", "next")).toEqual({ count: 2, index: 0 });
    expect(stateStr(view.state)).toBe("<uno> dos uno");
  });

  it("all highlights every match with no current one and leaves the selection", () => {
    const view = mount("a <b> a a");
    expect(runFind(view, "a", "all")).toEqual({ count: 3, index: -1 });
    expect(stateStr(view.state)).toBe("a <b> a a");
    expect(highlights(view)).toEqual(["0-1", "4-5", "6-7"]);
  });

  it("an empty query or one without matches clears the highlights", () => {
    const view = mount("|a a");
    runFind(view, "a", "all");
    expect(runFind(view, "", "find")).toEqual({ count: 0, index: -1 });
    expect(highlights(view)).toEqual([]);
    runFind(view, "a", "find");
    expect(runFind(view, "zzz", "next")).toEqual({ count: 0, index: -1 });
    expect(highlights(view)).toEqual([]);
    expect(view.dom.querySelector(".cm-search-match")).toBeNull();
  });

  it("edits move the highlights without searching again", () => {
    const view = mount("|ab ab");
    runFind(view, "ab", "find");
    view.dispatch({ changes: { from: 0, insert: "ab " } });
    expect(highlights(view)).toEqual(["3-5*", "6-8"]);
    view.dispatch({ changes: { from: 6, to: 8 } });
    expect(highlights(view)).toEqual(["3-5*"]);
  });

  it("a match in a collapsed pill's body unfolds the pill and is selected", () => {
    const view = mount("|:::pill [ ] Compras\n  pan\n  leche");
    const pill = scanPills(view.state)[0]!;
    view.dispatch({ effects: foldEffect.of({ from: pill.headerTo, to: view.state.doc.length }) });
    expect(isPillCollapsed(view.state, pill)).toBe(true);
    expect(runFind(view, "leche", "find")).toEqual({ count: 1, index: 0 });
    expect(isPillCollapsed(view.state, pill)).toBe(false);
    expect(stateStr(view.state)).toBe(":::pill [ ] Compras\n  pan\n  <leche>");
    expect(view.dom.querySelector(".cm-pill-collapsed")).toBeNull();
  });

  it("opens every fold over the match, nested ones too, and only those", () => {
    const doc = "# Uno\nlínea larga con fin\ntexto\n# Dos\nresto";
    const view = mount(`|${doc}`);
    const section = { from: 5, to: 31 }; // heading "Uno" folds down to "texto"
    const wrapped = { from: 16, to: 25 }; // the tail of the long line
    const other = { from: 37, to: doc.length }; // heading "Dos"
    view.dispatch({ effects: [section, wrapped, other].map((range) => foldEffect.of(range)) });
    expect(runFind(view, "fin", "find")).toEqual({ count: 1, index: 0 });
    expect(folds(view)).toEqual(["37-43"]);
    expect(stateStr(view.state)).toBe("# Uno\nlínea larga con <fin>\ntexto\n# Dos\nresto");
  });

  it("a fold that only touches the match stays folded", () => {
    const view = mount("|:::pill [ ] Pan\n  x");
    const pill = scanPills(view.state)[0]!;
    view.dispatch({ effects: foldEffect.of({ from: pill.headerTo, to: view.state.doc.length }) });
    runFind(view, "pan", "find");
    expect(isPillCollapsed(view.state, pill)).toBe(true);
  });
});
