import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { parseOrderedMarker, renumberOrderedList, type RenumberOptions } from "./orderedList";

function renumbered(lines: string[], start: number, options: RenumberOptions = {}, item = 1): string[] {
  const doc = Text.of(lines);
  const marker = parseOrderedMarker(doc.line(item).text)!;
  const changes = renumberOrderedList(doc, item, marker.indent, marker.delimiter, start, {
    previousNumber: marker.value,
    ...options,
  });
  return applyAll(doc, changes).split("\n");
}

function applyAll(doc: Text, changes: { from: number; to: number; insert: string }[]): string {
  let text = doc.toString();
  for (const change of [...changes].reverse())
    text = text.slice(0, change.from) + change.insert + text.slice(change.to);
  return text;
}

describe("renumberOrderedList", () => {
  // [case, lines (the first is the edited item), start number, options, expected lines]
  const cases: [string, string[], number, RenumberOptions, string[]][] = [
    [
      "a new item 2 after item 1 renumbers the old 2 and 3 (from 3)",
      ["1. a", "2. b", "3. c"],
      3,
      {},
      ["1. a", "3. b", "4. c"],
    ],
    [
      "a nested list and deeper continuation text between items are passed over",
      ["1. a", "   texto", "   1. anidado", "2. b"],
      2,
      {},
      ["1. a", "   texto", "   1. anidado", "2. b"],
    ],
    ["another delimiter stops it", ["1. a", "5) b", "6. c"], 2, {}, ["1. a", "5) b", "6. c"]],
    ["other indentation stops it", ["1. a", " 5. b"], 2, {}, ["1. a", " 5. b"]],
    [
      "after a blank line an item one past the previous continues",
      ["1. a", "2. b", "", "3. c"],
      2,
      { previousNumber: 1 },
      ["1. a", "2. b", "", "3. c"],
    ],
    ["after a blank line, 7 after an item that was 2 stops it", ["2. a", "", "7. b"], 3, {}, ["2. a", "", "7. b"]],
    ["after a blank line, 3 after an item that was 2 is renumbered", ["2. a", "", "3. b"], 5, {}, ["2. a", "", "5. b"]],
    [
      "a line that skipLine names stops it",
      ["1. a", "2. b", "3. c"],
      5,
      { skipLine: (n) => n === 3 },
      ["1. a", "5. b", "3. c"],
    ],
    ["it stops at lastLine", ["1. a", "2. b", "3. c"], 5, { lastLine: 2 }, ["1. a", "5. b", "3. c"]],
    ["only the digits change", ["1. a", "02. b"], 2, {}, ["1. a", "2. b"]],
  ];
  it.each(cases)("%s", (_name, lines, start, options, expected) => {
    expect(renumbered(lines, start, options)).toEqual(expected);
  });

  it("a removed marker renumbers the items after it from its own number", () => {
    expect(renumbered(["1. a", "2. ", "3. c", "4. d"], 2, {}, 2)).toEqual(["1. a", "2. ", "2. c", "3. d"]);
  });

  it("reads a marker's indentation, number and delimiter", () => {
    expect(parseOrderedMarker("  12) doce")).toEqual({ indent: "  ", value: 12, delimiter: ")" });
    expect(parseOrderedMarker("12.doce")).toBeNull();
  });
});
