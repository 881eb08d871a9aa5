// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { stateStr, typeText, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

describe("typing '#'", () => {
  // [case, document before, its [line, level] pairs, document after]
  const cases: [string, string, LinePairs, string][] = [
    ["at the start of a level-5 heading does nothing", "|##### a", [], "|##### a"],
    ["after the marks deepens a heading", "##| T", [], "###| T"],
    ["at the start of a line at level 2 starts a level-3 heading without its blanks", "  |abc", [[1, 2]], "###|abc"],
    ["inside text is a plain character", "ab|c", [], "ab#|c"],
  ];
  it.each(cases)("%s", (_name, before, levels, after) => {
    const view = mount(before, levels);
    typeText(view, "#");
    expect(stateStr(view.state)).toBe(after);
  });
});
