import { EditorSelection, EditorState } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { afterEach, expect, it, vi } from "vitest";
import { estimatesField, LineHeightEstimate } from "./lineHeightEstimateFields";
import { lineHeightEstimates, longestMeasuredLine } from "./lineHeightEstimates";
import { noteHighlightStyle, noteMarkdownLanguage } from "./noteMarkdownLanguage";
import "../testing/noLayout";

let view: EditorView | null = null;
afterEach(() => {
  view?.destroy();
  view = null;
  vi.restoreAllMocks();
});

it("measures the lines of a note but those too long to lay out in one piece", async () => {
  // Every line copy measures 20 px high: only which lines got an estimate matters here.
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(() => new DOMRect(0, 0, 600, 20));
  const doc = ["uno", "x".repeat(longestMeasuredLine + 1), "tres", "x".repeat(longestMeasuredLine)].join("\n");
  const state = EditorState.create({
    doc,
    selection: EditorSelection.cursor(0),
    extensions: [noteMarkdownLanguage, lineHeightEstimates({ decorations: () => [], highlighter: noteHighlightStyle })],
  });
  view = new EditorView({ state, parent: document.body });
  const shown = view;
  const estimated = () => {
    const heights: Record<number, number> = {};
    shown.state.field(estimatesField).between(0, shown.state.doc.length, (from, _to, deco) => {
      heights[shown.state.doc.lineAt(from).number] = (deco.spec.widget as LineHeightEstimate).height;
    });
    return heights;
  };
  // The last line's estimate is the last one made.
  await vi.waitUntil(() => estimated()[4] !== undefined, { timeout: 15_000 });
  // Line 1 holds the cursor; line 2 is one character past the longest measured.
  expect(estimated()).toEqual({ 3: 20, 4: 20 });
});
