import { undo } from "@codemirror/commands";
import { foldEffect } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it } from "vitest";
import { backspaceKey } from "./backspaceKey";
import { deleteForwardKey } from "./deleteForwardKey";
import { enterKey } from "./enterKey";
import { moveOrCopyLines, type LineMoveMode } from "./moveOrCopyLines";
import { isPillCollapsed, scanPills } from "./pills";
import { shiftIndent } from "./shiftIndent";
import { levelPairs, noteView, runKey, stateStr, typeText, type LinePairs } from "./testing/editorFixture";

const views: EditorView[] = [];
const mount = (doc: string, levels: LinePairs = []) => {
  const { view } = noteView(doc, levels);
  views.push(view);
  return view;
};
afterEach(() => {
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

// A case: [name, document before, document after (null: the key is not handled)].
type KeyCase = [string, string, string | null];

describe("Enter", () => {
  const cases: KeyCase[] = [
    ["removes the marker of an empty ordered item and renumbers the next down", "1. a\n2. b\n3. |\n4. d", "1. a\n2. b\n|\n3. d"],
    ["splits an ordered item and renumbers the rest up", "1. a\n2. b|c\n3. d", "1. a\n2. b\n3. |c\n4. d"],
    ["adds item 2 after item 1 and renumbers 2 and 3 to 3 and 4", "1. a|\n2. b\n3. c", "1. a\n2. |\n3. b\n4. c"],
    ["continues a task with an unchecked one", "- [x] hecho|", "- [x] hecho\n- [ ] |"],
    ["continues a bullet with the same bullet and indentation", "  * a|", "  * a\n  * |"],
    ["ends a list at an empty task", "- [ ] a\n- [ ] |", "- [ ] a\n|"],
    ["keeps a line's leading blanks", "   texto|", "   texto\n   |"],
    ["makes a heading typed under another its sub-heading", "# A\n# B|", "# A\n## B\n|"],
    ["never goes beyond level 5", "##### A\n##### B|", "##### A\n##### B\n|"],
    ["breaks a plain heading line", "## A|", "## A\n|"],
    ["splits a pill's title into its body", ":::pill [ ] Ti|tulo", ":::pill [ ] Ti\n  |tulo"],
    ["continues a task in a pill body", ":::pill [ ] T\n  - [ ] a|", ":::pill [ ] T\n  - [ ] a\n  - [ ] |"],
    ["continues a plain pill body line with the prefix", ":::pill [ ] T\n  a|", ":::pill [ ] T\n  a\n  |"],
    ["empties an empty item of a pill to its prefix", ":::pill [ ] T\n  - [ ] a\n  - [ ] |", ":::pill [ ] T\n  - [ ] a\n  |"],
    ["leaves a selection inside a pill's prefix to the next bindings", ":::pi|ll [ ] T\n  a", null],
    ["leaves a plain line to the next bindings", "texto|", null],
  ];
  it.each(cases)("%s", (_name, before, after) => {
    expect(runKey(before, enterKey)).toBe(after);
  });

  it("twice on an empty last task of a pill ends the pill; on a middle line adds another body line", () => {
    const last = mount(":::pill [ ] T\n  - [ ] a\n  - [ ] |");
    enterKey(last);
    enterKey(last);
    expect(stateStr(last.state)).toBe(":::pill [ ] T\n  - [ ] a\n|");
    const middle = mount(":::pill [ ] T\n  - [ ] |\n  b");
    enterKey(middle);
    enterKey(middle);
    expect(stateStr(middle.state)).toBe(":::pill [ ] T\n  \n  |\n  b");
  });

  it("in the title of a collapsed pill unfolds it and splits the title", () => {
    const view = mount(":::pill [ ] Ti|tulo\n  cuerpo");
    const pill = scanPills(view.state)[0]!;
    view.dispatch({ effects: foldEffect.of({ from: pill.headerTo, to: view.state.doc.length }) });
    expect(isPillCollapsed(view.state, pill)).toBe(true);
    enterKey(view);
    expect(stateStr(view.state)).toBe(":::pill [ ] Ti\n  |tulo\n  cuerpo");
    expect(isPillCollapsed(view.state, scanPills(view.state)[0]!)).toBe(false);
  });

  it("right after Backspace joined a task, gives the task line back exactly with its levels", () => {
    const view = mount("uno\n|- [ ] dos", [[1, 2]]);
    backspaceKey(view);
    expect(stateStr(view.state)).toBe("uno |dos");
    enterKey(view);
    expect(stateStr(view.state)).toBe("uno\n- [ ] |dos");
    expect(levelPairs(view.state)).toEqual([[1, 2]]);
  });

  it("a new line keeps the level of the line it came from", () => {
    const view = mount("- a|", [[1, 3]]);
    enterKey(view);
    expect(levelPairs(view.state)).toEqual([[1, 3], [2, 3]]);
  });
});

describe("Backspace", () => {
  const cases: KeyCase[] = [
    ["after the marker of a task indented by four removes two spaces", "    - [ ] |a", "  - [ ] |a"],
    ["after the marker of an unindented task removes the marker", "- [ ] |a", "|a"],
    ["at the start of a task with text joins it into the line above", "uno\n|- [ ] dos", "uno |dos"],
    ["joins without a blank when the line above ends in one", "uno \n|- [ ] dos", "uno |dos"],
    ["does not join the first line", "|- [ ] dos", null],
    ["removes the marker of an item at the body prefix of a pill", ":::pill [ ] T\n  - [ ] |a", ":::pill [ ] T\n  |a"],
    ["deletes an empty pill body line", ":::pill [ ] T\n  a\n  |", ":::pill [ ] T\n  a|"],
    ["takes a body line with text out of its pill", ":::pill [ ] T\n  |a\n  b", ":::pill [ ] T\n|a\n  b"],
    ["at a pill's title start turns it into a task", ":::pill [x] |Título\n  a", "- [x] |Título\na"],
    ["at a blank-titled pill keeps only the body", ":::pill [ ] |\n  a\n  b", "|a\nb"],
    ["after the leading blanks deletes one step", "a\n   |b", "a\n |b"],
    ["after a leading tab deletes the tab", "a\n\t|b", "a\n|b"],
    ["right after '# ' of a level-1 heading leaves the text", "# |Título", "|Título"],
    ["at the start of a level-2 heading removes one mark", "|## Título", "|# Título"],
    ["in the middle of a word is left to the library", "ab|c", null],
  ];
  it.each(cases)("%s", (_name, before, after) => {
    expect(runKey(before, backspaceKey)).toBe(after);
  });

  it("at the start of an unindented task lowers its level while above 0, then joins it", () => {
    const view = mount("uno\n|- [ ] dos", [[2, 2]]);
    backspaceKey(view);
    expect([stateStr(view.state), levelPairs(view.state)]).toEqual(["uno\n|- [ ] dos", [[2, 1]]]);
    backspaceKey(view);
    backspaceKey(view);
    expect(stateStr(view.state)).toBe("uno |dos");
  });

  it("after '# ' of a level-1 heading leaves the line at an explicit level 0", () => {
    const view = mount("# |Título");
    backspaceKey(view);
    expect(levelPairs(view.state)).toEqual([[1, 0]]);
  });

  it("at the start of a plain line above level 0 lowers its level", () => {
    const view = mount("a\n|b", [[2, 2]]);
    expect(backspaceKey(view)).toBe(true);
    expect([view.state.doc.toString(), levelPairs(view.state)]).toEqual(["a\nb", [[2, 1]]]);
  });
});

describe("Delete", () => {
  const cases: KeyCase[] = [
    ["at the end of a line with text before a pill unwraps that pill", "a|\n:::pill [ ] T\n  b", "a|\n- [ ] T\nb"],
    ["at the end of a blank line above a pill pulls the pill up", "a\n|\n:::pill [ ] T", "a\n|:::pill [ ] T"],
    ["never merges two pills", ":::pill [ ] A\n  x|\n:::pill [ ] B", ":::pill [ ] A\n  x|\n:::pill [ ] B"],
    ["joins the next body line of the same pill without its prefix", ":::pill [ ] A\n  x|\n  y", ":::pill [ ] A\n  x|y"],
    ["joins the next task line", "a|\n- [ ] b", "a |b"],
    ["at a pill header's start unwraps the pill", "|:::pill [ ] T\n  a", "- [ ] |T\na"],
    ["at the start of a pill body line takes it out of the pill", ":::pill [ ] T\n|  a", ":::pill [ ] T\n|a"],
    ["inside a line is left to the library", "a|b", null],
    ["on the last line is left to the library", "a\nb|", null],
  ];
  it.each(cases)("%s", (_name, before, after) => {
    expect(runKey(before, deleteForwardKey)).toBe(after);
  });

  it("at the end of a collapsed pill's header does nothing", () => {
    const view = mount(":::pill [ ] A|\n  b");
    const pill = scanPills(view.state)[0]!;
    view.dispatch({ effects: foldEffect.of({ from: pill.headerTo, to: view.state.doc.length }) });
    expect(deleteForwardKey(view)).toBe(true);
    expect(view.state.doc.toString()).toBe(":::pill [ ] A\n  b");
  });
});

describe("Tab and Shift-Tab", () => {
  // [name, before, levels before, direction, after (null: not handled), levels after]
  const cases: [string, string, LinePairs, 1 | -1, string | null, LinePairs][] = [
    ["Tab on a plain line raises its level", "a|", [], 1, "a|", [[1, 1]]],
    ["Tab on a plain line at level 5 changes nothing but is taken", "a|", [[1, 5]], 1, "a|", [[1, 5]]],
    ["Tab on a list item nests it two blanks deeper", "- a|", [], 1, "  - a|", []],
    ["Shift-Tab on a nested list item takes one step out", "  - a|", [], -1, "- a|", []],
    ["Shift-Tab on an unindented item lowers its level", "- a|", [[1, 2]], -1, "- a|", [[1, 1]]],
    ["Tab over a heading changes only the other lines' levels and deepens the heading", "<# A\nb>", [], 1, "<## A\nb>", [[2, 1]]],
    ["Shift-Tab on a heading removes a mark", "## A|", [], -1, "# A|", []],
    ["Shift-Tab on a level-1 heading leaves it", "# A|", [], -1, "# A|", []],
    ["Tab on a quote quotes it once more", "> a|", [], 1, "> > a|", []],
    ["Shift-Tab on a line quoted twice leaves it quoted once", "> > a|", [], -1, "> a|", []],
    ["Tab on a lone code line is left to the library", "```\n|x\n```", [], 1, null, []],
    ["Tab on a lone indented line is left to the library", "  |x", [], 1, null, []],
    ["Tab on several indented lines indents each", "<  a\n  b>", [], 1, "  <  a\n    b>", []],
    ["Shift-Tab to a line's natural level removes its entry", "a|", [[1, 1]], -1, "a|", []],
    ["Tab on a pill header raises the whole pill", ":::pill [ ] |T\n  a", [], 1, ":::pill [ ] |T\n  a", [[1, 1], [2, 1]]],
  ];
  it.each(cases)("%s", (_name, before, levels, direction, after, levelsAfter) => {
    const view = mount(before, levels);
    const handled = shiftIndent(view, direction);
    expect(handled ? stateStr(view.state) : null).toBe(after);
    if (handled) expect(levelPairs(view.state)).toEqual(levelsAfter);
  });
});

describe("line moves", () => {
  const cases: [string, string, LineMoveMode, string, LinePairs, LinePairs][] = [
    ["moves a line up with its level", "a\nb|", "moveUp", "b|\na", [[2, 3]], [[1, 3]]],
    ["moves a line down", "a|\nb\nc", "moveDown", "b\na|\nc", [[1, 2]], [[2, 2]]],
    ["does nothing above the first line", "a|\nb", "moveUp", "a|\nb", [], []],
    ["copies a line up, the cursor on the upper copy", "a|\nb", "copyUp", "a|\na\nb", [[1, 1]], [[1, 1], [2, 1]]],
    ["copies a line down, the cursor on the lower copy", "a|\nb", "copyDown", "a\na|\nb", [], []],
    ["moves a whole pill from its header", "x\n:::pill [ ] |T\n  y", "moveUp", ":::pill [ ] |T\n  y\nx", [[1, 1], [3, 2]], [[2, 2], [3, 1]]],
  ];
  it.each(cases)("%s", (_name, before, mode, after, levels, levelsAfter) => {
    const view = mount(before, levels);
    expect(moveOrCopyLines(view, mode)).toBe(true);
    expect(stateStr(view.state)).toBe(after);
    expect(levelPairs(view.state)).toEqual(levelsAfter);
  });

  it("undo after moving a pill up puts the text, the levels and the cursor back", async () => {
    const view = mount("x\n:::pill [ ] T|\n  y", [[3, 2]]);
    moveOrCopyLines(view, "moveUp");
    view.dispatch({ selection: { anchor: 0 } });
    undo(view);
    await Promise.resolve();
    expect(stateStr(view.state)).toBe("x\n:::pill [ ] T|\n  y");
    expect(levelPairs(view.state)).toEqual([[3, 2]]);
  });
});

describe("typing rules", () => {
  const cases: [string, string, string[], string][] = [
    ["a letter at the start of a task line goes after the checkbox", "|- [ ] a", ["x"], "- [ ] x|a"],
    ["a letter before a pill's box goes to the title", "|:::pill [ ] T", ["x"], ":::pill [ ] x|T"],
    ["'[' and ']' at the start of an indented line make a task", "  |", ["[", "]"], "  - [ ] |"],
    ["'[' and ']' before text make a task of the line", "|pan", ["[", "]"], "- [ ] |pan"],
    ["'#' at the start of a level-5 heading does nothing", "|##### a", ["#"], "|##### a"],
    ["'#' after the marks deepens a heading", "##| T", ["#"], "###| T"],
    ["'#' at the start of a line at level 2 starts a level-3 heading without its blanks", "  |abc", ["#"], "###|abc"],
    ["'#' inside text is a plain character", "ab|c", ["#"], "ab#|c"],
  ];
  it.each(cases)("%s", (_name, before, typed, after) => {
    const view = mount(before, before === "  |abc" ? [[1, 2]] : []);
    for (const text of typed) typeText(view, text);
    expect(stateStr(view.state)).toBe(after);
  });
});
