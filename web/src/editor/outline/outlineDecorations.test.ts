// @vitest-environment jsdom
import { EditorSelection } from "@codemirror/state";
import { ensureSyntaxTree } from "@codemirror/language";
import { type DecorationSet } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import { drawnRanges } from "../lines";
import { buildOutlineDecorations, outlinePlugin } from "./outlineDecorations";
import { randomEdit, randomNote, seeded } from "../testing/randomNotes";
import { noteView, viewsOfEachTest } from "../testing/editorFixture";

const { keep } = viewsOfEachTest();

// Each decoration as its range and a value to compare with `eq`.
function listed(set: DecorationSet) {
  const out: {
    from: number;
    to: number;
    value: Parameters<DecorationSet["between"]>[2] extends (a: number, b: number, v: infer V) => unknown ? V : never;
  }[] = [];
  set.between(0, 1e9, (from, to, value) => void out.push({ from, to, value }));
  return out;
}

function expectSame(drawn: DecorationSet, fresh: DecorationSet, what: string): void {
  const a = listed(drawn);
  const b = listed(fresh);
  const show = (list: typeof a) =>
    list.map(
      ({ from, to, value }) =>
        `${from}-${to} ${JSON.stringify(value.spec.attributes ?? value.spec.class ?? value.spec.widget?.constructor.name ?? "")}`,
    );
  expect(show(a), what).toEqual(show(b));
  a.forEach((entry, i) => expect(entry.value.eq(b[i]!.value), `${what}: decoration ${i}`).toBe(true));
}

describe("the drawn outline after an edit", () => {
  it("equals the outline built anew after random edits and cursor moves", () => {
    const next = seeded(20261216);
    for (let round = 0; round < 30; round++) {
      const view = keep(
        noteView(randomNote(next, 40), [
          [2, 1],
          [5, 3],
        ]).view,
      );
      for (let step = 0; step < 20; step++) {
        const doc = view.state.doc;
        if (next() < 0.3) {
          view.dispatch({ selection: EditorSelection.cursor(Math.floor(next() * (doc.length + 1))) });
        } else {
          const change = randomEdit(next, doc) as { from: number; to: number; insert: string };
          view.dispatch({
            changes: change,
            selection: EditorSelection.cursor(change.from + change.insert.length),
            userEvent: "input.type",
          });
        }
        ensureSyntaxTree(view.state, view.state.doc.length, 5000);
        const plugin = view.plugin(outlinePlugin)!;
        const fresh = buildOutlineDecorations(view.state, drawnRanges(view));
        const what = `step ${step} of round ${round}:\n${view.state.doc.toString()}`;
        expectSame(plugin.decorations, fresh.decorations, what);
        expectSame(plugin.atomic, fresh.atomic, what);
      }
    }
  });
});
