// @vitest-environment jsdom
import { EditorSelection, EditorState, type Text } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it, vi } from "vitest";
import { estimatesField, LineHeightEstimate } from "./lineHeightEstimateFields";
import {
  estimateBatchLines,
  estimatedAttribute,
  firstGroupLines,
  groupLinesFor,
  lineHeightEstimates,
  longestMeasuredLine,
} from "./lineHeightEstimates";
import { noteHighlightStyle, noteLines, noteMarkdownLanguage } from "../lines";
import "../../testing/noLayout";

let view: EditorView | null = null;
afterEach(() => {
  view?.destroy();
  view = null;
  vi.restoreAllMocks();
});

/** A view of `doc` with the cursor at its start and the estimator over it. */
function showNote(doc: string): EditorView {
  const state = EditorState.create({
    doc,
    selection: EditorSelection.cursor(0),
    extensions: [noteMarkdownLanguage, lineHeightEstimates({ decorations: () => [], highlighter: noteHighlightStyle })],
  });
  view = new EditorView({ state, parent: document.body });
  return view;
}

it("measures the lines of a note but those too long to lay out in one piece", async () => {
  // Every line copy measures 20 px high: only which lines got an estimate matters here.
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(() => new DOMRect(0, 0, 600, 20));
  const doc = ["uno", "x".repeat(longestMeasuredLine + 1), "tres", "x".repeat(longestMeasuredLine)].join("\n");
  const shown = showNote(doc);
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
  const shown = showNote("uno\ndos\ntres");
  const estimates = () => shown.state.field(estimatesField).size;
  await new Promise((resolve) => setTimeout(resolve, 200));
  expect(estimates()).toBe(0);
  vi.mocked(window.requestAnimationFrame).mockRestore();
  for (const callback of frames.splice(0)) callback(performance.now());
  await vi.waitUntil(() => estimates() === 2, { timeout: 15_000 });
});

it.each([
  // [ms the last group took, its lines, lines of the next group]
  [4, 8, 16], // half a slice for 8 lines: twice as many
  [40, 80, 16], // 0.5 ms a line
  [30, 1, 1], // one line longer than a slice: still one at a time
  [0, 8, estimateBatchLines], // too fast to time: a whole batch
  [1, 1000, estimateBatchLines], // never more than a batch
])("after a group of %s ms over %s lines the next takes %s", (elapsed, lines, next) => {
  expect(groupLinesFor(elapsed, lines)).toBe(next);
});

it("lays out a batch of slow lines in groups, letting the page run between them", async () => {
  // Each copy takes 2 ms to lay out: a batch of them in one piece would hold the page for 256 ms.
  // A timer asking to run all the while counts the copies laid out between two of its runs.
  let sinceTick = 0;
  let mostInARow = 0;
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    if (this.classList.contains("cm-line") && this.closest("[aria-hidden=true]")) {
      const end = performance.now() + 2;
      while (performance.now() < end);
      sinceTick += 1;
      mostInARow = Math.max(mostInARow, sinceTick);
    }
    return new DOMRect(0, 0, 600, 20);
  });
  let ticking = true;
  const tick = () => {
    sinceTick = 0;
    if (ticking) setTimeout(tick, 0);
  };
  setTimeout(tick, 0);
  const doc = Array.from({ length: estimateBatchLines + 20 }, (_, i) => `línea ${i + 1}`).join("\n");
  const shown = showNote(doc);
  try {
    await vi.waitUntil(() => shown.dom.hasAttribute(estimatedAttribute), { timeout: 15_000 });
  } finally {
    ticking = false;
  }
  // Every line but the cursor's is estimated, a few slices' worth of lines at a time at most.
  expect(shown.state.field(estimatesField).size).toBe(estimateBatchLines + 19);
  expect(mostInARow).toBeLessThanOrEqual(2 * firstGroupLines);
});

describe("after an edit", () => {
  // A copy's height follows its markup, so that a line whose look changed gets a new height.
  const heightOfMarkup = function (this: Element): DOMRect {
    return new DOMRect(0, 0, 600, this.classList.contains("cm-line") ? 10 + this.innerHTML.length : 20);
  };
  const extensions = [
    noteLines,
    noteMarkdownLanguage,
    lineHeightEstimates({ decorations: () => [], highlighter: noteHighlightStyle }),
  ];
  const estimatesOf = (shown: EditorView) => {
    const heights: Record<number, number> = {};
    shown.state.field(estimatesField).between(0, shown.state.doc.length, (from, _to, deco) => {
      heights[shown.state.doc.lineAt(from).number] = (deco.spec.widget as LineHeightEstimate).height;
    });
    return heights;
  };
  const estimated = (shown: EditorView) =>
    vi.waitUntil(() => shown.dom.hasAttribute(estimatedAttribute), { timeout: 15_000 });
  // An emphasis opened in one paragraph and closed in the next: it holds only once they are one.
  const paragraphs = Array.from({ length: 40 }, (_, i) =>
    i % 2 ? `párrafo ${i} *con algo` : `de \`código\` ${i}* fin`,
  ).join("\n\n");

  // The lines copied again: those the edit may have restyled and the line the cursor left.
  it.each([
    ["a key in a paragraph", (doc: Text) => ({ from: doc.line(41).to, insert: "x" }), 1],
    ["an opened fence", (doc: Text) => ({ from: doc.line(41).from, insert: "```\n" }), 41],
    ["a removed blank line", (doc: Text) => ({ from: doc.line(40).to, to: doc.line(41).from }), 3],
  ])("%s leaves the estimates a first run over the new text would make", async (_name, change, mostCopies) => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(heightOfMarkup);
    view = new EditorView({
      state: EditorState.create({ doc: paragraphs, selection: EditorSelection.cursor(0), extensions }),
      parent: document.body,
    });
    const edited = view;
    await estimated(edited);
    const copies = vi.spyOn(Element.prototype, "outerHTML", "get");
    const spec = change(edited.state.doc);
    edited.dispatch({ changes: spec, selection: EditorSelection.cursor(spec.from) });
    await vi.waitUntil(() => !edited.dom.hasAttribute(estimatedAttribute));
    await estimated(edited);
    const copied = copies.mock.calls.length;
    copies.mockRestore();

    const fresh = new EditorView({
      state: EditorState.create({ doc: edited.state.doc, selection: edited.state.selection, extensions }),
      parent: document.body,
    });
    try {
      await estimated(fresh);
      expect(estimatesOf(edited)).toEqual(estimatesOf(fresh));
    } finally {
      fresh.destroy();
    }
    expect(copied).toBeLessThanOrEqual(mostCopies);
  });
});
