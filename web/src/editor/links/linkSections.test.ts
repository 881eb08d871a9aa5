import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { sectionStarts } from "./linkSections";

// The line numbers where stretches start.
function startLines(lines: string[]): number[] {
  const doc = Text.of(lines);
  return sectionStarts(doc).starts.map((start) => doc.lineAt(start).number);
}

describe("where the stretches of a note start", () => {
  const cases: [string, string[], number[]][] = [
    ["after a blank line, at a line without leading blanks", ["a", "", "b", "c", "", "d"], [1, 3, 6]],
    ["not at an indented line, nor after a line with text", ["a", "", "  b", "c"], [1]],
    ["not inside a fence, even across blank lines", ["```", "", "x", "```", "", "y"], [1, 6]],
    [
      "a fence opened inside a list may stay open for all the parser knows",
      ["- a", "  ```", "", "b", "```", "", "c"],
      [1],
    ],
    ["not inside an HTML comment", ["<!-- a", "", "b", "-->", "", "c"], [1, 6]],
    ["a comment closed on its line changes nothing", ["<!-- a --> b", "", "c"], [1, 3]],
    ["a blank line of carriage return and blanks counts as blank", ["a", " \r", "b"], [1, 3]],
    ["a pill ends at a line without its prefix", [":::pill [ ] t", "  b", "", "c"], [1, 4]],
    ["a long line blank at its start but not past it is no blank line", ["a", " ".repeat(300) + "x", "b"], [1]],
    ["a long line of blanks is a blank line", ["a", " ".repeat(300), "b"], [1, 3]],
  ];
  it.each(cases)("%s", (_name, lines, expected) => {
    expect(startLines(lines)).toEqual(expected);
  });

  it("marks the stretches that may hold a reference definition", () => {
    expect(sectionStarts(Text.of(["a", "", "[x]: x.md", "", "> [y]: y.md", "", "b"])).defines).toEqual([
      false,
      true,
      true,
      false,
    ]);
  });
});
