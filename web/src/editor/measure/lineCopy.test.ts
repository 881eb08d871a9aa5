// @vitest-environment jsdom
import { ensureSyntaxTree } from "@codemirror/language";
import { WidgetType } from "@codemirror/view";
import { describe, expect, it } from "vitest";
import { highlightSpans, lineMarkup, widgetMarkups } from "./lineCopy";
import { noteHighlightStyle } from "../lines";
import { buildOutlineDecorations } from "../outline";
import { noteView, viewsOfEachTest, type LinePairs } from "../testing/editorFixture";

const { keep } = viewsOfEachTest();

/** The element that the copy's markup makes, as the estimator makes it. */
function elementOf(markup: string): HTMLElement {
  const holder = document.createElement("div");
  holder.innerHTML = markup;
  expect(holder.children.length).toBe(1);
  return holder.firstElementChild as HTMLElement;
}

function copiesOf(doc: string, lineNumbers: number[], levels: LinePairs = []): HTMLElement[] {
  const { view } = noteView(doc, levels);
  keep(view);
  // The whole tree, however far the library's own parsing has got on a busy machine.
  const tree = ensureSyntaxTree(view.state, view.state.doc.length, 60_000);
  if (!tree) throw new Error("the note was not parsed");
  return lineNumbers.map((n) => {
    const line = view.state.doc.line(n);
    const outline = buildOutlineDecorations(view.state, [{ from: line.from, to: line.to }], { parseAhead: true });
    return elementOf(
      lineMarkup(
        view,
        line,
        [outline.decorations],
        highlightSpans(tree, noteHighlightStyle, line.from, line.to),
        widgetMarkups(view),
      ),
    );
  });
}

const copyOf = (doc: string, lineNumber: number, levels: LinePairs = []): HTMLElement =>
  copiesOf(doc, [lineNumber], levels)[0]!;

describe("the copy of a line", () => {
  it("carries the line's classes and styles, the checkbox widget and not the hidden task marker", () => {
    const copy = copyOf("x\n  - [ ] comprar **pan**", 2, [[2, 1]]);
    expect(copy.className).toBe("cm-line cm-indent-1 cm-task-line");
    expect(copy.getAttribute("style")).toBe("--task-source-indent: 2ch");
    expect(copy.querySelector("input.cm-task-checkbox")).not.toBeNull();
    expect(copy.textContent).toBe("comprar **pan**");
    // The highlighted bold text is its own span, as the editor draws it.
    expect([...copy.querySelectorAll("span")].some((span) => span.textContent === "pan" && span.className !== "")).toBe(
      true,
    );
  });

  it("draws a pill header's widget in place of its prefix", () => {
    const copy = copyOf(":::pill [x] Título\n  cuerpo", 1);
    expect(copy.classList.contains("cm-pill-header")).toBe(true);
    expect(copy.querySelector(".cm-pill-header-widget")).not.toBeNull();
    expect(copy.textContent.startsWith(":::pill")).toBe(false);
    expect(copy.textContent).toContain("Título");
  });

  it("is the same from the highlighting of many lines as from that of its own line", () => {
    const doc =
      "# Título\n\nUn *énfasis\nque sigue* y `código`\n```js\nconst a = 1;\n```\n- [ ] comprar **pan**\n> cita\n> larga";
    const { view } = noteView(doc, [[8, 1]]);
    keep(view);
    const tree = ensureSyntaxTree(view.state, view.state.doc.length, 60_000);
    if (!tree) throw new Error("the note was not parsed");
    const everything = highlightSpans(tree, noteHighlightStyle, 0, view.state.doc.length);
    for (let n = 1; n <= view.state.doc.lines; n++) {
      const line = view.state.doc.line(n);
      const sets = [
        buildOutlineDecorations(view.state, [{ from: line.from, to: line.to }], { parseAhead: true }).decorations,
      ];
      const own = lineMarkup(
        view,
        line,
        sets,
        highlightSpans(tree, noteHighlightStyle, line.from, line.to),
        widgetMarkups(view),
      );
      expect(lineMarkup(view, line, sets, everything, widgetMarkups(view)), `line ${n}`).toBe(own);
    }
  });

  it("keeps the line's text as text, marks and quotes included", () => {
    // Typed in, as the fixture's marks would read some of these signs as a selection.
    const text = 'si a < b && c > "d" <b>no</b> &amp;';
    const { view } = noteView("x");
    keep(view);
    view.dispatch({ changes: { from: 0, to: 1, insert: text } });
    const tree = ensureSyntaxTree(view.state, view.state.doc.length, 60_000);
    if (!tree) throw new Error("the note was not parsed");
    const line = view.state.doc.line(1);
    const copy = elementOf(
      lineMarkup(view, line, [], highlightSpans(tree, noteHighlightStyle, line.from, line.to), widgetMarkups(view)),
    );
    expect(copy.textContent).toBe(text);
    expect(copy.querySelector("b")).toBeNull();
  });

  it("makes the element of a widget once for widgets that are equal", () => {
    class Mark extends WidgetType {
      made = 0;
      constructor(readonly width: number) {
        super();
      }
      override eq(other: Mark): boolean {
        return other.width === this.width;
      }
      toDOM(): HTMLElement {
        this.made++;
        const element = document.createElement("span");
        element.style.width = `${this.width}px`;
        return element;
      }
    }
    const { view } = noteView("x", []);
    keep(view);
    const markup = widgetMarkups(view);
    const [first, equal, other] = [new Mark(3), new Mark(3), new Mark(5)];
    expect(markup(first)).toBe('<span style="width: 3px;"></span>');
    expect(markup(equal)).toBe(markup(first));
    expect(markup(other)).toBe('<span style="width: 5px;"></span>');
    expect([first.made, equal.made, other.made]).toEqual([1, 0, 1]);
  });

  it("is the same markup for two equal lines, so one measure serves both", () => {
    const [first, second] = copiesOf("- uno\n- uno\nfin|", [1, 2]);
    expect(first!.outerHTML).toBe(second!.outerHTML);
  });
});
