import { describe, expect, it } from "vitest";
import { normalizeIndentLevels } from "./normalizeIndentLevels";
import { levelsAt, type LinePairs } from "./testing/editorFixture";

const pairsOf = (text: string, list: { from: number; level: number }[]): LinePairs =>
  list.map((entry) => [text.slice(0, entry.from).split("\n").length, entry.level]);

describe("normalizeIndentLevels", () => {
  const outline = "## A\nuno\ndos\n# B\ntres";
  // [case, text, stored entries, version, expected [line, level] pairs]
  const cases: [string, string, unknown[] | undefined, 2 | 3 | undefined, LinePairs][] = [
    ["version 2 without stored levels takes the headings' levels", outline, undefined, 2, [[2, 2], [3, 2], [5, 1]]],
    ["version 3 without entries has none", outline, [], 3, []],
    ["version 3 keeps the valid entries", outline, levelsAt(outline, [[2, 4], [5, 1]]), 3, [[2, 4], [5, 1]]],
    ["version 2 lets an entry win over the heading's level, for its line only", "# A\nx\ny\nz", levelsAt("# A\nx\ny\nz", [[3, 3]]), 2, [[2, 1], [3, 3], [4, 1]]],
    ["a missing version carries a running level", "x\n## H\ny\nz\n# I\nw", levelsAt("x\n## H\ny\nz\n# I\nw", [[3, 4]]), undefined, [[3, 4], [4, 4], [6, 1]]],
    ["a missing version without entries follows the headings", outline, undefined, undefined, [[2, 2], [3, 2], [5, 1]]],
  ];
  it.each(cases)("%s", (_name, text, entries, version, expected) => {
    expect(pairsOf(text, normalizeIndentLevels(text, entries, version))).toEqual(expected);
  });

  it("drops entries that are not line starts, on headings, outside the text or not numbers, and clamps levels", () => {
    const text = "# H\nuno\ndos\ntres\ncuatro";
    const stored = [
      { from: 1, level: 2 }, // inside the heading line
      { from: 0, level: 2 }, // on the heading
      { from: 5, level: 3 }, // not a line start
      { from: 4, level: 7 }, // clamped to 5
      { from: 8, level: -1 }, // clamped to 0
      { from: 12, level: 2.9 }, // truncated to 2
      { from: 12, level: 1 }, // the last one for a line wins
      { from: 17, level: Number.NaN },
      { from: 99, level: 1 },
      { from: "4", level: 1 },
      null,
    ];
    expect(pairsOf(text, normalizeIndentLevels(text, stored, 3))).toEqual([[2, 5], [3, 0], [4, 1]]);
  });
});
