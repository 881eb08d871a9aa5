import { EditorState, Transaction } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { foldStarts, setFoldStarts } from "./foldStarts";

// Two wrapped lines with their fold starts; edits go into the first one.
const doc = "uno dos tres cuatro\ncinco seis siete";
const starts: [number, number][] = [
  [0, 8],
  [20, 31],
];

function startsAfter(change: { from: number; to?: number; insert?: string }, userEvent?: string): [number, number][] {
  const state = EditorState.create({ doc, extensions: foldStarts }).update({
    effects: setFoldStarts.of(new Map(starts)),
  }).state;
  const annotations = userEvent ? [Transaction.userEvent.of(userEvent)] : [];
  return [...state.update({ changes: change, annotations }).state.field(foldStarts)];
}

describe("fold starts through edits", () => {
  it.each<[string, { from: number; to?: number; insert?: string }, string | undefined, [number, number][]]>([
    [
      "a change without a user event drops the start of the line it touched, and moves the others",
      { from: 2, insert: "xx" },
      undefined,
      [[22, 33]],
    ],
    [
      "the user's typing keeps the start of the line typed into, moved",
      { from: 2, insert: "xx" },
      "input.type",
      [
        [0, 10],
        [22, 33],
      ],
    ],
    [
      "the user's typing after the start leaves it where it was",
      { from: 15, insert: "xx" },
      "input.type",
      [
        [0, 8],
        [22, 33],
      ],
    ],
    ["a start whose line lost its text after it goes", { from: 4, to: 19 }, "delete.backward", [[5, 16]]],
    ["joined lines keep only the first line's start", { from: 19, to: 20 }, "delete.forward", [[0, 8]]],
  ])("%s", (_name, change, userEvent, expected) => {
    expect(startsAfter(change, userEvent)).toEqual(expected);
  });
});
