import { Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import type { IndentLevel } from "../../documents/noteTabs";
import { normalizeIndentLevels } from "./normalizeIndentLevels";
import { noteDoc } from "./noteDoc";
import { levelsAt, type LinePairs } from "../testing/editorFixture";
import { referencePass, trickyNote } from "../testing/lineReference";
import { seeded } from "../testing/randomNotes";

const pairsOf = (text: string, list: { from: number; level: number }[]): LinePairs =>
  list.map((entry) => [text.slice(0, entry.from).split("\n").length, entry.level]);

describe("normalizeIndentLevels", () => {
  const outline = "## A\nuno\ndos\n# B\ntres";
  // [case, text, stored entries, version, expected [line, level] pairs]
  const cases: [string, string, unknown[] | undefined, 2 | 3 | undefined, LinePairs][] = [
    [
      "version 2 without stored levels takes the headings' levels",
      outline,
      undefined,
      2,
      [
        [2, 2],
        [3, 2],
        [5, 1],
      ],
    ],
    ["version 3 without entries has none", outline, [], 3, []],
    [
      "version 3 keeps the valid entries",
      outline,
      levelsAt(outline, [
        [2, 4],
        [5, 1],
      ]),
      3,
      [
        [2, 4],
        [5, 1],
      ],
    ],
    [
      "version 2 lets an entry win over the heading's level, for its line only",
      "# A\nx\ny\nz",
      levelsAt("# A\nx\ny\nz", [[3, 3]]),
      2,
      [
        [2, 1],
        [3, 3],
        [4, 1],
      ],
    ],
    [
      "a missing version carries a running level",
      "x\n## H\ny\nz\n# I\nw",
      levelsAt("x\n## H\ny\nz\n# I\nw", [[3, 4]]),
      undefined,
      [
        [3, 4],
        [4, 4],
        [6, 1],
      ],
    ],
    [
      "a missing version without entries follows the headings",
      outline,
      undefined,
      undefined,
      [
        [2, 2],
        [3, 2],
        [5, 1],
      ],
    ],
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
    expect(pairsOf(text, normalizeIndentLevels(text, stored, 3))).toEqual([
      [2, 5],
      [3, 0],
      [4, 1],
    ]);
  });

  // Headings set the level of the lines after them; an entry sets its own line's level and, with
  // no version, the level carried on.
  function referenceLevels(text: string, entries: IndentLevel[], version: 2 | undefined): IndentLevel[] {
    const headings = new Map(referencePass(text).headings);
    const stored = new Map(entries.map((entry) => [entry.from, entry.level]));
    const out: IndentLevel[] = [];
    let running = 0;
    let from = 0;
    text.split("\n").forEach((line, index) => {
      const lineFrom = from;
      from += line.length + 1;
      const heading = headings.get(index + 1);
      if (heading !== undefined) {
        running = heading;
        return;
      }
      let level = running;
      const entry = stored.get(lineFrom);
      if (entry !== undefined) {
        level = entry;
        if (version === undefined) running = level;
      }
      if (level !== 0) out.push({ from: lineFrom, level });
    });
    return out;
  }

  it("gives every line of random notes the level of a plain reading, from text or from any document", () => {
    const next = seeded(5);
    for (let round = 0; round < 60; round++) {
      const text = trickyNote(next, 1 + Math.floor(next() * 60));
      const starts = [0];
      for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) starts.push(at + 1);
      const entries =
        next() < 0.3 ? [] : starts.filter(() => next() < 0.2).map((from) => ({ from, level: Math.floor(next() * 6) }));
      for (const version of [2, undefined] as const) {
        const expected = referenceLevels(text, entries, version);
        const label = `round ${round}, version ${version}:\n${text}`;
        expect(normalizeIndentLevels(text, entries, version), label).toEqual(expected);
        expect(normalizeIndentLevels(noteDoc(text), entries, version), label).toEqual(expected);
        expect(normalizeIndentLevels(Text.of(text.split("\n")), entries, version), label).toEqual(expected);
      }
    }
  });
});
