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

it("copies no line before the view's first frame, however late that frame comes", async () => {
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(() => new DOMRect(0, 0, 600, 20));
  // Frames are held back until released, as when the page is busy drawing a long note.
  const frames: FrameRequestCallback[] = [];
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
  const state = EditorState.create({
    doc: "uno\ndos\ntres",
    selection: EditorSelection.cursor(0),
    extensions: [noteMarkdownLanguage, lineHeightEstimates({ decorations: () => [], highlighter: noteHighlightStyle })],
  });
  view = new EditorView({ state, parent: document.body });
  const shown = view;
  const estimates = () => shown.state.field(estimatesField).size;
  await new Promise((resolve) => setTimeout(resolve, 200));
  expect(estimates()).toBe(0);
  vi.mocked(window.requestAnimationFrame).mockRestore();
  for (const callback of frames.splice(0)) callback(performance.now());
  await vi.waitUntil(() => estimates() === 2, { timeout: 15_000 });
});
