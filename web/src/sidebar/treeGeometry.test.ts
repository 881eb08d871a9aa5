import { describe, expect, it } from "vitest";
import { scrollToShow } from "./treeGeometry";

describe("the scroll offset that shows a line", () => {
  it.each([
    ["a line in view stays", 52, 78, 0, 260, 0],
    ["a line below the view comes in at the bottom", 520, 546, 0, 260, 286],
    ["a line above the view comes in at the top", 52, 78, 400, 260, 52],
    ["a line cut by the bottom edge", 250, 276, 0, 260, 16],
    ["a line higher than the view shows its top", 100, 500, 0, 260, 100],
  ])("%s", (_, top, bottom, scrollTop, height, expected) => {
    expect(scrollToShow(top, bottom, scrollTop, height)).toBe(expected);
  });
});
