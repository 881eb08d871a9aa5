// @vitest-environment jsdom
import { EditorState, Text } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { ensureSyntaxTree } from "@codemirror/language";
import { afterEach, describe, expect, it, vi } from "vitest";
import { readLinksInTree, readLinksPlainly, scanLinks } from "../../documents/linkScanner";
import { sectionStarts } from "./linkSections";
import { LinkIndex, noteLinkIndex, occurrenceRange, treeReadLength } from "./noteLinkIndex";
import { longParagraphLength, noteMarkdownLanguage } from "../lines";
import { randomEdit, randomNote, seeded } from "../testing/randomNotes";

describe("the link index of an edited note", () => {
  it("equals a reading of the whole text after every random edit", () => {
    const next = seeded(20240611);
    for (let round = 0; round < 40; round++) {
      // Half the rounds read from the editor's tree as it is parsed again after each edit.
      const withTree = round % 2 === 1;
      const extensions = [noteLinkIndex, EditorState.lineSeparator.of("\n"), withTree ? noteMarkdownLanguage : []];
      let state = EditorState.create({ doc: randomNote(next, 30), extensions });
      const treeOf = (current: EditorState) =>
        withTree ? (ensureSyntaxTree(current, current.doc.length, 5000) ?? undefined) : undefined;
      for (let edit = 0; edit < 25; edit++) {
        // Reading only a part first leaves other stretches unread, as in a real view.
        const part = Math.floor(next() * (state.doc.length + 1));
        state.field(noteLinkIndex).between(part, part, treeOf(state));
        state = state.update({ changes: randomEdit(next, state.doc) }).state;
        const index = state.field(noteLinkIndex);
        const text = state.doc.toString();
        expect(index.sections.starts, `stretches after edit ${edit} of round ${round}`).toEqual(
          sectionStarts(state.doc).starts,
        );
        expect(
          index.between(0, state.doc.length, treeOf(state)),
          `links after edit ${edit} of round ${round}:\n${text}`,
        ).toEqual(scanLinks(text));
      }
    }
  });
});

describe("a long stretch", () => {
  const parse = (text: string) => noteMarkdownLanguage.parser.parse(text);

  it("reads from the editor's tree as the scanner reads it alone", () => {
    const next = seeded(20251216);
    let compared = 0;
    for (let round = 0; round < 60; round++) {
      const doc = Text.of(randomNote(next, 30).split("\n"));
      const text = doc.toString();
      const tree = parse(text);
      const { starts } = sectionStarts(doc);
      starts.forEach((from, i) => {
        const stretch = text.slice(from, i + 1 < starts.length ? starts[i + 1]! - 1 : text.length);
        const fromTree = readLinksInTree(tree, stretch, from);
        if (fromTree === null) return;
        compared++;
        expect(fromTree, `stretch ${i} of:\n${text}`).toEqual(readLinksPlainly(stretch));
      });
    }
    expect(compared).toBeGreaterThan(30);
  });

  // A stretch past the length read from the tree, a link every 20 characters: two paragraphs
  // (the second indented, so that it does not start a stretch), each short enough to be parsed.
  const half = "texto [a](a.md) y b ".repeat(Math.ceil(treeReadLength / 40) + 10);
  const paragraph = `${half}\n\n ${half}`;
  it.each([
    ["typed between links", half.length + 20, half.length + 20, "zz", 0],
    ["inside a link's destination", 12, 13, "", 1],
  ])(
    "edited %s keeps its reading moved, less what the edit touched, until the tree covers it",
    (_case, from, to, insert, touched) => {
      let state = EditorState.create({ doc: paragraph, extensions: [noteLinkIndex] });
      state.field(noteLinkIndex).between(0, state.doc.length);
      state = state.update({ changes: { from, to, insert } }).state;
      const index = state.field(noteLinkIndex);
      const text = state.doc.toString();
      const exact = scanLinks(text);
      const moved = index.between(0, text.length);
      expect(index.waitsForTree()).toBe(true);
      expect(moved).toHaveLength(exact.length - touched);
      const exactSet = new Set(exact.map((occurrence) => JSON.stringify(occurrence)));
      expect(moved.filter((occurrence) => !exactSet.has(JSON.stringify(occurrence)))).toEqual([]);
      // A tree parsed only part of the way leaves the moved reading in place.
      expect(index.between(0, text.length, parse(text.slice(0, 1000)))).toEqual(moved);
      expect(index.between(0, text.length, parse(text))).toEqual(exact);
      expect(index.waitsForTree()).toBe(false);
    },
  );

  it("finds nothing in a paragraph shown as plain text for its length, and waits for the tree instead of parsing it", () => {
    const long = "texto [a](a.md) y b ".repeat(Math.ceil(longParagraphLength / 20) + 1);
    const text = `${long}\n\n [c](c.md)`;
    const state = EditorState.create({ doc: text, extensions: [noteLinkIndex] });
    const index = state.field(noteLinkIndex);
    expect(index.between(0, text.length)).toEqual([]);
    expect(index.waitsForTree()).toBe(true);
    const lastLink = {
      from: long.length + 7,
      to: long.length + 11,
      autolink: false,
      link: { from: long.length + 3, to: long.length + 12 },
    };
    expect(index.between(0, text.length, parse(text))).toEqual([lastLink]);
    expect(index.waitsForTree()).toBe(false);
  });
});

describe("the link index of a note just opened", () => {
  const touching = (text: string, from: number, to: number) =>
    scanLinks(text).filter((occurrence) => {
      const range = occurrenceRange(occurrence);
      return range.to >= from && range.from <= to;
    });

  it("answers for any part as a reading of the whole text does, finding stretches only as far as that part", () => {
    const next = seeded(20261216);
    for (let round = 0; round < 60; round++) {
      const doc = Text.of(randomNote(next, 60).split("\n"));
      const text = doc.toString();
      const index = LinkIndex.of(doc);
      // Parts asked for in any order, the first near the start.
      for (let ask = 0; ask < 4; ask++) {
        const from = Math.floor(next() * (ask === 0 ? 20 : doc.length + 1));
        const to = Math.min(doc.length, from + Math.floor(next() * 40));
        expect(index.between(from, to), `${from}…${to} of round ${round}:\n${text}`).toEqual(touching(text, from, to));
      }
      expect(index.sections).toEqual(sectionStarts(doc));
    }
  });

  it("reads no further than the part asked for, unless labels defined further down are needed", () => {
    const filler = Array.from({ length: 2000 }, (_, i) => `Párrafo ${i} con [x](x.md).`).join("\n\n");
    const plain = Text.of(`[a](a.md) arriba\n\n${filler}`.split("\n"));
    const index = LinkIndex.of(plain);
    expect(index.between(0, 5)).toEqual(touching(plain.toString(), 0, 5));
    expect(index.complete).toBe(false);

    // With the label "a" defined at the end, "[x][a]" is a reference and "(y.md)" plain text;
    // without it, "[a](y.md)" is a link.
    const top = "[x][a](y.md) arriba";
    const undefinedLabel = LinkIndex.of(Text.of(`${top}\n\n${filler}`.split("\n")));
    expect(undefinedLabel.between(0, 12).map((occurrence) => occurrence.from)).toEqual([7]);
    const text = `${top}\n\n${filler}\n\n[a]: al-final.md`;
    const definedLabel = LinkIndex.of(Text.of(text.split("\n")));
    expect(definedLabel.between(0, 12)).toEqual([]);
    expect(touching(text, 0, 12)).toEqual([]);
  });

  it("takes in an edit made before its stretches are all found", () => {
    const filler = Array.from({ length: 300 }, (_, i) => `Línea ${i} [x](x.md)`).join("\n\n");
    let state = EditorState.create({ doc: filler, extensions: [noteLinkIndex] });
    state.field(noteLinkIndex).between(0, 10);
    state = state.update({ changes: { from: filler.length - 5, insert: "\n\n```\n" } }).state;
    const index = state.field(noteLinkIndex);
    expect(index.sections).toEqual(sectionStarts(state.doc));
    expect(index.between(0, state.doc.length)).toEqual(scanLinks(state.doc.toString()));
  });
});

describe("an editor showing a long note", () => {
  let view: EditorView | null = null;
  afterEach(() => {
    view?.destroy();
    view = null;
    vi.restoreAllMocks();
  });

  it("finds the rest of the stretches after its first frame, not before", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const doc = Array.from({ length: 20_000 }, (_, i) => `Línea ${i} [x](x.md)`).join("\n\n");
    view = new EditorView({ state: EditorState.create({ doc, extensions: [noteLinkIndex] }), parent: document.body });
    const shown = view;
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(shown.state.field(noteLinkIndex).complete).toBe(false);
    vi.mocked(window.requestAnimationFrame).mockRestore();
    for (const callback of frames.splice(0)) callback(performance.now());
    await vi.waitUntil(() => shown.state.field(noteLinkIndex).complete, { timeout: 15_000 });
    expect(shown.state.field(noteLinkIndex).sections).toEqual(sectionStarts(shown.state.doc));
  });
});
