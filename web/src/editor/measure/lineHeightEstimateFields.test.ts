// @vitest-environment jsdom
import { EditorSelection, EditorState, Text } from "@codemirror/state";
import { Decoration } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import {
  estimateAt,
  estimatesField,
  LineHeightEstimate,
  refreshMarkersAround,
  setEstimates,
} from "./lineHeightEstimateFields";

const doc = "uno\ndos\ntres\ncuatro";

function withEstimates(): EditorState {
  const state = EditorState.create({ doc, selection: EditorSelection.cursor(doc.length), extensions: estimatesField });
  const lines = [1, 2, 3].map((n) => state.doc.line(n));
  return state.update({ effects: setEstimates.of(Decoration.set(lines.map((line, i) => estimateAt(line.to, 30 + i)))) })
    .state;
}

// The estimated heights by line number.
function heights(state: EditorState): Record<number, number> {
  const out: Record<number, number> = {};
  state.field(estimatesField).between(0, state.doc.length, (from, _to, deco) => {
    out[state.doc.lineAt(from).number] = (deco.spec.widget as LineHeightEstimate).height;
  });
  return out;
}

describe("height estimates", () => {
  it("sit at the ends of their lines and follow edits elsewhere", () => {
    let state = withEstimates();
    expect(heights(state)).toEqual({ 1: 30, 2: 31, 3: 32 });
    state = state.update({ changes: { from: state.doc.length, insert: "\ncinco\nseis" } }).state;
    expect(heights(state)).toEqual({ 1: 30, 2: 31, 3: 32 });
    state = state.update({ changes: { from: 0, to: 4 } }).state;
    const ends: number[] = [];
    state.field(estimatesField).between(0, state.doc.length, (from) => void ends.push(from));
    // The deletion touched "uno" and the start of "dos"; "tres" keeps its estimate at its new end.
    expect(ends).toEqual([8]);
  });

  it("drop the estimate of a line that an edit touches", () => {
    const state = withEstimates().update({ changes: { from: 5, insert: "x" } }).state;
    expect(heights(state)).toEqual({ 1: 30, 3: 32 });
  });

  it("never keep an estimate on a line with a selection head", () => {
    let state = withEstimates().update({ selection: EditorSelection.cursor(9) }).state;
    expect(heights(state)).toEqual({ 1: 30, 2: 31 });
    state = state.update({ effects: setEstimates.of(Decoration.set([estimateAt(12, 40)])) }).state;
    expect(heights(state)).toEqual({});
  });

  it("declare their height to the library and show nothing", () => {
    const widget = new LineHeightEstimate(42.5);
    const element = widget.toDOM();
    expect([
      widget.estimatedHeight,
      element.className,
      element.getAttribute("aria-hidden"),
      element.dataset.alto,
      element.textContent,
    ]).toEqual([42.5, "cm-line-height-estimate", "true", "42.5", ""]);
    expect(widget.eq(new LineHeightEstimate(42.5))).toBe(true);
  });
});

describe("refresh markers", () => {
  const text = Text.of(["uno", "dos", "tres"]);
  const positions = (starts: number[]) => {
    const out: number[] = [];
    refreshMarkersAround(text, starts).between(0, text.length, (from) => void out.push(from));
    return out;
  };

  it("stand at the end of the line before and at the start of each changed line", () => {
    expect(positions([8])).toEqual([7, 8]);
    expect(positions([0])).toEqual([3, 4]);
    expect(positions([0, 4])).toEqual([3, 4]);
  });

  it("are none in a one-line text", () => {
    expect(refreshMarkersAround(Text.of(["uno"]), [0]).size).toBe(0);
  });
});
