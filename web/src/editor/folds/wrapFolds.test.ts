// @vitest-environment jsdom
import { foldable, foldEffect, foldedRanges } from "@codemirror/language";
import type { EditorView } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import { setFoldStarts, toggleWrapFold } from "./foldStarts";
import { noteView, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";

const { keep } = viewsOfEachTest();

function mount(doc: string, starts: [number, number][], levels: LinePairs = []): EditorView {
  const { view } = noteView(doc, levels);
  view.dispatch({ effects: setFoldStarts.of(new Map(starts)) });
  keep(view);
  return view;
}

const folds = (view: EditorView) => {
  const out: [number, number][] = [];
  foldedRanges(view.state).between(0, view.state.doc.length, (from, to) => void out.push([from, to]));
  return out;
};

describe("the wrap fold service", () => {
  it("folds a plain line from its fold start to its end", () => {
    const view = mount("una línea larga\n\notra", [[0, 9]]);
    expect(foldable(view.state, 0, 15)).toEqual({ from: 9, to: 15 });
  });

  it("takes in a heading's section below a wrapped heading", () => {
    const doc = "## Título largo\nuno\ndos\n## Otro";
    const view = mount(
      doc,
      [[0, 9]],
      [
        [2, 2],
        [3, 2],
      ],
    );
    expect(foldable(view.state, 0, 15)).toEqual({ from: 9, to: doc.indexOf("\n## Otro") });
  });

  it("folds only the rest of a pill header, never its body", () => {
    const view = mount(":::pill [ ] Un título largo\n  cuerpo", [[0, 20]]);
    expect(foldable(view.state, 0, 27)).toEqual({ from: 20, to: 27 });
  });

  it("leaves a line without a fold start to the other services", () => {
    const doc = "## T\nuno";
    const view = mount(doc, [], [[2, 2]]);
    expect(foldable(view.state, 0, 4)).toEqual({ from: 4, to: doc.length });
  });

  it("draws the placeholder of a fold inside a line with its own class", () => {
    const view = mount("una línea larga\n\notra", [[0, 9]]);
    toggleWrapFold(view, view.state.doc.line(1));
    expect(folds(view)).toEqual([[9, 15]]);
    const marker = view.dom.querySelector(".cm-foldPlaceholder")!;
    expect([
      marker.className,
      marker.textContent,
      marker.getAttribute("aria-label"),
      (marker as HTMLElement).title,
    ]).toEqual(["cm-foldPlaceholder cm-foldPlaceholder-line", "…", "Texto plegado", "Desplegar"]);
    toggleWrapFold(view, view.state.doc.line(1));
    expect(folds(view)).toEqual([]);
    view.dispatch({ effects: foldEffect.of({ from: 15, to: 21 }) });
    expect(view.dom.querySelector(".cm-foldPlaceholder")!.className).toBe("cm-foldPlaceholder");
  });
});
