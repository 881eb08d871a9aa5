// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { shiftIndent } from "./shiftIndent";
import { levelPairs, stateStr, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

describe("Tab and Shift-Tab", () => {
  // [name, before, levels before, direction, after (null: not handled), levels after]
  const cases: [string, string, LinePairs, 1 | -1, string | null, LinePairs][] = [
    ["Tab on a plain line raises its level", "a|", [], 1, "a|", [[1, 1]]],
    ["Tab on a plain line at level 5 changes nothing but is taken", "a|", [[1, 5]], 1, "a|", [[1, 5]]],
    ["Tab on a list item nests it two blanks deeper", "- a|", [], 1, "  - a|", []],
    ["Shift-Tab on a nested list item takes one step out", "  - a|", [], -1, "- a|", []],
    ["Shift-Tab on an unindented item lowers its level", "- a|", [[1, 2]], -1, "- a|", [[1, 1]]],
    [
      "Tab over a heading changes only the other lines' levels and deepens the heading",
      "<# A\nb>",
      [],
      1,
      "<## A\nb>",
      [[2, 1]],
    ],
    ["Shift-Tab on a heading removes a mark", "## A|", [], -1, "# A|", []],
    ["Shift-Tab on a level-1 heading leaves it", "# A|", [], -1, "# A|", []],
    ["Tab on a quote quotes it once more", "> a|", [], 1, "> > a|", []],
    ["Shift-Tab on a line quoted twice leaves it quoted once", "> > a|", [], -1, "> a|", []],
    ["Tab on a lone code line is left to the library", "```\n|x\n```", [], 1, null, []],
    ["Tab on a lone indented line is left to the library", "  |x", [], 1, null, []],
    ["Tab on several indented lines indents each", "<  a\n  b>", [], 1, "  <  a\n    b>", []],
    ["Shift-Tab to a line's natural level removes its entry", "a|", [[1, 1]], -1, "a|", []],
    [
      "Tab on a pill header raises the whole pill",
      ":::pill [ ] |T\n  a",
      [],
      1,
      ":::pill [ ] |T\n  a",
      [
        [1, 1],
        [2, 1],
      ],
    ],
  ];
  it.each(cases)("%s", (_name, before, levels, direction, after, levelsAfter) => {
    const view = mount(before, levels);
    const handled = shiftIndent(view, direction);
    expect(handled ? stateStr(view.state) : null).toBe(after);
    if (handled) expect(levelPairs(view.state)).toEqual(levelsAfter);
  });
});
