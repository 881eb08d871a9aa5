// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { EditorState } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import { copyWithLevels, indentClipboardFormat, readIndentData, wholeLineSelection } from "./clipboardHandlers";
import { clipboardEventOf, FakeClipboardData } from "../testing/clipboardData";
import { levelPairs, parseDoc, stateStr, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";

const { mount } = viewsOfEachTest();

function dispatchClipboard(view: EditorView, type: "copy" | "cut" | "paste", data: FakeClipboardData): ClipboardEvent {
  const event = clipboardEventOf(type, data);
  view.contentDOM.dispatchEvent(event);
  return event;
}

function copied(
  doc: string,
  levels: LinePairs = [],
  type: "copy" | "cut" = "copy",
): { data: FakeClipboardData; view: EditorView } {
  const view = mount(doc, levels);
  const data = new FakeClipboardData();
  dispatchClipboard(view, type, data);
  return { data, view };
}

function pasted(doc: string, data: FakeClipboardData, levels: LinePairs = []): EditorView {
  const view = mount(doc, levels);
  dispatchClipboard(view, "paste", data);
  return view;
}

const withLevels = (text: string, levels: unknown) =>
  new FakeClipboardData({ "text/plain": text, [indentClipboardFormat]: JSON.stringify({ text, levels }) });

describe("the whole-line selection", () => {
  // [document, first and last line, or null]
  const cases: [string, [number, number] | null][] = [
    ["<uno\ndos>\ntres", [1, 2]],
    ["<uno\ndos\n>tres", [1, 2]],
    ["<uno\n\n>tres", [1, 2]],
    ["<uno\n>", [1, 2]],
    ["u<no\ndos>", null],
    ["<uno\ndo>s", null],
    ["uno|", null],
  ];
  it.each(cases)("%j", (marked, lines) => {
    const { doc, selection } = parseDoc(marked);
    const found = wholeLineSelection(EditorState.create({ doc, selection }));
    expect(found === null ? null : [found.first, found.last]).toEqual(lines);
  });
});

describe("copy and paste with levels", () => {
  it("gives three whole lines at levels 0, 2 and 1 their levels back at another line's start", () => {
    const { data } = copied("<uno\ndos\ntres\n>fin", [
      [2, 2],
      [3, 1],
    ]);
    expect(data.entries()).toEqual({
      "text/plain": "uno\ndos\ntres\n",
      [indentClipboardFormat]: JSON.stringify({ text: "uno\ndos\ntres\n", levels: [0, 2, 1] }),
    });
    const view = pasted("x\n|y", data);
    expect(stateStr(view.state)).toBe("x\nuno\ndos\ntres\n|y");
    expect(levelPairs(view.state)).toEqual([
      [3, 2],
      [4, 1],
    ]);
    undo(view);
    expect(stateStr(view.state)).toBe("x\n|y");
  });

  it("in the middle of a line pastes plain text whose lines follow the new-line rule", () => {
    const view = pasted("ab|cd", withLevels("uno\ndos\n", [0, 4]), [[1, 3]]);
    expect(stateStr(view.state)).toBe("abuno\ndos\n|cd");
    expect(levelPairs(view.state)).toEqual([
      [1, 3],
      [2, 3],
      [3, 3],
    ]);
  });

  it("copies a selection ending after a line break with that line's level and not the next one's", () => {
    const { data } = copied("<uno\n>dos", [
      [1, 2],
      [2, 4],
    ]);
    expect(JSON.parse(data.getData(indentClipboardFormat))).toEqual({ text: "uno\n", levels: [2] });
  });

  it("leaves a part of one line to the library's copy", () => {
    const view = mount("u<no>", [[1, 2]]);
    const data = new FakeClipboardData();
    expect(copyWithLevels(clipboardEventOf("copy", data), view)).toBe(false);
    expect(data.entries()).toEqual({});
  });

  it("keeps a pasted heading at its own level", () => {
    const view = pasted("|fin", withLevels("## T\nx\n", [4, 3]));
    expect(stateStr(view.state)).toBe("## T\nx\n|fin");
    // The line after the pasted ones is no pasted line: it follows the new-line rule.
    expect(levelPairs(view.state)).toEqual([
      [2, 3],
      [3, 2],
    ]);
  });

  it("cuts whole lines with their levels in one step", () => {
    const { data, view } = copied("<uno\n>dos", [[1, 2]], "cut");
    expect(stateStr(view.state)).toBe("|dos");
    expect(JSON.parse(data.getData(indentClipboardFormat)).levels).toEqual([2]);
  });

  // Data of the own format that does not belong to the plain text is ignored.
  const invalid: [string, FakeClipboardData][] = [
    ["not JSON", new FakeClipboardData({ "text/plain": "a\n", [indentClipboardFormat]: "{a" })],
    [
      "another text",
      new FakeClipboardData({
        "text/plain": "a\n",
        [indentClipboardFormat]: JSON.stringify({ text: "a\r\n", levels: [3] }),
      }),
    ],
    ["a level above 5", withLevels("a\n", [6])],
    ["a fractional level", withLevels("a\n", [1.5])],
    ["levels that are no list", withLevels("a\n", { 0: 3 })],
  ];
  it.each(invalid)("pastes plain text when the data is %s", (_name, data) => {
    const view = pasted("|b", data);
    expect(stateStr(view.state)).toBe("a\n|b");
    expect(levelPairs(view.state)).toEqual([]);
  });

  it("accepts the data under the asynchronous clipboard's name too", () => {
    expect(readIndentData(JSON.stringify({ text: "a", levels: [2] }), "a")).toEqual({ text: "a", levels: [2] });
    const data = new FakeClipboardData({
      "text/plain": "a\n",
      [`web ${indentClipboardFormat}`]: JSON.stringify({ text: "a\n", levels: [2] }),
    });
    expect(levelPairs(pasted("|b", data).state)).toEqual([[1, 2]]);
  });
});

describe("pasting into a pill", () => {
  // [document, pasted text, document after]
  const cases: [string, string, string][] = [
    ["gives every pasted line of a body line the prefix", ":::pill [ ] T\n  a|b", "uno\r\ndos"],
    ["lands at the title start from the hidden header prefix", ":::pi|ll [ ] Título", "x"],
    ["replaces a selection over two body lines", ":::pill [ ] T\n  <a\n  b>\nfuera", "uno\ndos"],
    ["takes a selection that ends at the start of the line after the pill", ":::pill [ ] T\n  <a\n>fuera", "x\n"],
  ];
  const expected = [
    ":::pill [ ] T\n  auno\n  dos|b",
    ":::pill [ ] x|Título",
    ":::pill [ ] T\n  uno\n  dos|\nfuera",
    ":::pill [ ] T\n  x\n  |fuera",
  ];
  it.each(cases.map((c, i) => [...c, expected[i]!]))("%s", (_name, before, text, after) => {
    const view = pasted(before, new FakeClipboardData({ "text/plain": text }));
    expect(stateStr(view.state)).toBe(after);
    undo(view);
    expect(view.state.doc.toString()).toBe(parseDoc(before).doc);
  });

  it("leaves selections that start in a hidden prefix or leave the pill to the other rules", () => {
    expect(stateStr(pasted(":::pi<ll [ ] T>", new FakeClipboardData({ "text/plain": "x" })).state)).toBe(":::pix|");
    expect(stateStr(pasted(":::pill [ ] T\n | a", new FakeClipboardData({ "text/plain": "x\ny" })).state)).toBe(
      ":::pill [ ] T\n x\ny| a",
    );
    expect(stateStr(pasted(":::pill [ ] T\n  <a\nfu>era", new FakeClipboardData({ "text/plain": "x\ny" })).state)).toBe(
      ":::pill [ ] T\n  x\ny|era",
    );
  });
});

describe("a paste with nothing usable", () => {
  it("keeps the selection and its text", () => {
    const view = mount("a<bc>d");
    const event = dispatchClipboard(
      view,
      "paste",
      new FakeClipboardData({}, [new File([new Uint8Array([1])], "x.bin", { type: "application/octet-stream" })]),
    );
    expect(event.defaultPrevented).toBe(true);
    expect(stateStr(view.state)).toBe("a<bc>d");
  });
});
