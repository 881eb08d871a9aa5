// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { backspaceKey } from "./backspaceKey";
import { levelPairs, runKey, stateStr, viewsOfEachTest } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

// A case: [name, document before, document after (null: the key is not handled)].
type KeyCase = [string, string, string | null];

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
