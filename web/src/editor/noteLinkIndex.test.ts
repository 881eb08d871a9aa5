import { EditorState } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { scanLinks } from "../documents/linkScanner";
import { sectionStarts } from "./linkSections";
import { noteLinkIndex } from "./noteLinkIndex";
import { randomEdit, randomNote, seeded } from "./testing/randomNotes";

describe("the link index of an edited note", () => {
  it("equals a reading of the whole text after every random edit", () => {
    const next = seeded(20240611);
    for (let round = 0; round < 40; round++) {
      let state = EditorState.create({ doc: randomNote(next, 30), extensions: [noteLinkIndex, EditorState.lineSeparator.of("\n")] });
      for (let edit = 0; edit < 25; edit++) {
        // Reading only a part first leaves other stretches unread, as in a real view.
        const part = Math.floor(next() * (state.doc.length + 1));
        state.field(noteLinkIndex).between(part, part);
        state = state.update({ changes: randomEdit(next, state.doc) }).state;
        const index = state.field(noteLinkIndex);
        const text = state.doc.toString();
        expect(index.sections.starts, `stretches after edit ${edit} of round ${round}`).toEqual(sectionStarts(state.doc).starts);
        expect(index.between(0, state.doc.length), `links after edit ${edit} of round ${round}:\n${text}`).toEqual(scanLinks(text));
      }
    }
  });
});
