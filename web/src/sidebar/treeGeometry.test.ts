import { describe, expect, it } from "vitest";
import { lineAt, linesBetween, scrollToShow } from "./treeGeometry";

// Three rows and a "Vacía" line: 0–26, 26–50, 50–76, 76–102.
const tops = [0, 26, 50, 76, 102];

describe("the line at a height", () => {
  it.each([
    [-0.5, -1],
    [0, 0],
    [25.9, 0],
    [26, 1],
    [49.9, 1],
    [50, 2],
    [101.9, 3],
    [102, 4],
    [500, 4],
  ])("at %d is line %d", (y, line) => {
    expect(lineAt(tops, y)).toBe(line);
  });

  it("is past the end of a tree without lines", () => {
    expect(lineAt([0], 0)).toBe(0);
    expect(lineAt([0], -1)).toBe(-1);
  });
});

describe("the lines between two heights", () => {
  it.each([
    ["all of them", -300, 400, { first: 0, end: 4 }],
    ["those touched at both ends", 30, 51, { first: 1, end: 3 }],
    ["lines that only touch its edges are left out", 26, 50, { first: 1, end: 2 }],
    ["a view below the lines", 200, 300, { first: 4, end: 4 }],
    ["an empty view", 30, 30, { first: 0, end: 0 }],
  ])("%s", (_, from, to, lines) => {
    expect(linesBetween(tops, from, to)).toEqual(lines);
  });

  it("finds the few lines in view among 50,000", () => {
    const many = Array.from({ length: 50001 }, (_, line) => line * 26);
    expect(linesBetween(many, 26 * 30000 + 13, 26 * 30000 + 13 + 260)).toEqual({ first: 30000, end: 30011 });
  });
});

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
