// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { describe, expect, it } from "vitest";
import { moveOrCopyLines, type LineMoveMode } from "./moveOrCopyLines";
import { levelPairs, stateStr, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

describe("line moves", () => {
  const cases: [string, string, LineMoveMode, string, LinePairs, LinePairs][] = [
    ["moves a line up with its level", "a\nb|", "moveUp", "b|\na", [[2, 3]], [[1, 3]]],
    ["moves a line down", "a|\nb\nc", "moveDown", "b\na|\nc", [[1, 2]], [[2, 2]]],
    ["does nothing above the first line", "a|\nb", "moveUp", "a|\nb", [], []],
    [
      "copies a line up, the cursor on the upper copy",
      "a|\nb",
      "copyUp",
      "a|\na\nb",
      [[1, 1]],
      [
        [1, 1],
        [2, 1],
      ],
    ],
    ["copies a line down, the cursor on the lower copy", "a|\nb", "copyDown", "a\na|\nb", [], []],
    [
      "moves a whole pill from its header",
      "x\n:::pill [ ] |T\n  y",
      "moveUp",
      ":::pill [ ] |T\n  y\nx",
      [
        [1, 1],
        [3, 2],
      ],
      [
        [2, 2],
        [3, 1],
      ],
    ],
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
