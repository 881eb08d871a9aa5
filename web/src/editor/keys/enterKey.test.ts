// @vitest-environment jsdom
import { foldEffect } from "@codemirror/language";
import { describe, expect, it } from "vitest";
import { backspaceKey } from "./backspaceKey";
import { enterKey } from "./enterKey";
import { isPillCollapsed, scanPills } from "../lines";
import { levelPairs, runKey, stateStr, viewsOfEachTest } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

// A case: [name, document before, document after (null: the key is not handled)].
type KeyCase = [string, string, string | null];

describe("Enter", () => {
  const cases: KeyCase[] = [
    [
      "removes the marker of an empty ordered item and renumbers the next down",
      "1. a\n2. b\n3. |\n4. d",
      "1. a\n2. b\n|\n3. d",
    ],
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
    [
      "empties an empty item of a pill to its prefix",
      ":::pill [ ] T\n  - [ ] a\n  - [ ] |",
      ":::pill [ ] T\n  - [ ] a\n  |",
    ],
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
    expect(levelPairs(view.state)).toEqual([
      [1, 3],
      [2, 3],
    ]);
  });
});
