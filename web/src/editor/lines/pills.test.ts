// @vitest-environment jsdom
import { foldEffect } from "@codemirror/language";
import { describe, expect, it } from "vitest";
import { isPillCollapsed, pillStats, scanPills } from "./pills";
import { languageState, noteView, viewsOfEachTest } from "../testing/editorFixture";
import { undo } from "@codemirror/commands";

const { keep } = viewsOfEachTest();
const mount = (...args: Parameters<typeof noteView>) => {
  const made = noteView(...args);
  keep(made.view);
  return made.view;
};

describe("scanPills", () => {
  // [text, pills as "headerLine-lastLine title checked"]
  const cases: [string, string, string[]][] = [
    ["a checked pill with two task lines", ":::pill [x] Título\n  - [ ] a\n  - [x] b", ["1-3 Título x"]],
    ["a blank line right after the header ends it", ":::pill [ ] T\n\n  body", ["1-1 T"]],
    ["a header inside fenced code is text", "```\n:::pill [ ] T\n  x\n```", []],
    ["a fence line inside a body hides no later pill", ":::pill [ ] A\n  ```\n  x\n:::pill [ ] B", ["1-3 A", "4-4 B"]],
    ["a header inside a body is body text", ":::pill [ ] A\n  :::pill [ ] B\n  x", ["1-3 A"]],
    ["an indented pill takes its indent into the body prefix", "  :::pill [ ] A\n    b\n  c", ["1-2 A"]],
    ["no blank between marker and box", ":::pill[ ] A", []],
    ["an unknown box character", ":::pill [y] A", []],
    ["a header ending after its box has an empty title", ":::pill [X]", ["1-1  x"]],
    ["a line still ending in CR is no header", ":::pill [ ] A\r\n  b", []],
    ["an unclosed fence runs to the end", "~~~\n:::pill [ ] A", []],
    ["a backtick fence whose rest holds a backtick opens nothing", "``` a`b\n:::pill [ ] A", ["2-2 A"]],
  ];
  it.each(cases)("%s", (_name, text, expected) => {
    const pills = scanPills(languageState(text)).map(
      (p) => `${p.headerLine}-${p.lastLine} ${p.title}${p.checked ? " x" : ""}`,
    );
    expect(pills).toEqual(expected);
  });

  it("gives the offsets of the header's parts", () => {
    const [pill] = scanPills(languageState("  :::pill  [x] Tarea\n    cuerpo"));
    expect(pill).toMatchObject({
      markerFrom: 2,
      checkFrom: 12,
      titleFrom: 15,
      prefixTo: 15,
      indent: "  ",
      bodyPrefix: "    ",
      headerTo: 20,
    });
  });
});

describe("pill folding and counts", () => {
  it("a collapsed pill counts its body lines and checks, and says so in its label", () => {
    const view = mount(":::pill [x] Compras|\n  - [ ] pan\n  - [x] leche");
    const pill = scanPills(view.state)[0]!;
    expect(isPillCollapsed(view.state, pill)).toBe(false);
    view.dispatch({ effects: foldEffect.of({ from: pill.headerTo, to: view.state.doc.length }) });
    expect(isPillCollapsed(view.state, pill)).toBe(true);
    expect(pillStats(view.state, pill)).toEqual({ lines: 2, emptyChecks: 1, filledChecks: 1 });
    const stats = view.dom.querySelector(".cm-pill-stats")!;
    expect(stats.getAttribute("aria-label")).toBe("2 líneas, 1 check vacío, 1 check lleno");
    expect(view.dom.querySelector(".cm-pill-header")!.classList).toContain("cm-pill-collapsed");
    expect(view.dom.querySelector(".cm-pill-checkbox")!.getAttribute("aria-label")).toBe(
      "Marcar píldora como pendiente",
    );
    expect(view.dom.querySelector(".cm-pill-collapsed-indicator")!.textContent).toBe(">>>");
  });

  it("a fold that is not exactly the body does not collapse the pill", () => {
    const view = mount(":::pill [ ] A|\n  b\n  c");
    const pill = scanPills(view.state)[0]!;
    view.dispatch({ effects: foldEffect.of({ from: pill.headerTo, to: view.state.doc.line(2).to }) });
    expect(isPillCollapsed(view.state, pill)).toBe(false);
  });

  it("a pill without body has no fold toggle and no counts", () => {
    const view = mount(":::pill [ ] Solo|\n\n  texto");
    expect(view.dom.querySelector(".cm-pill-fold-toggle")).toBeNull();
    expect(view.dom.querySelector(".cm-pill-stats")).toBeNull();
    expect(view.dom.querySelector(".cm-pill-header")!.classList).toContain("cm-pill-last");
  });

  it("a click on the header line folds and unfolds the pill; the fold toggle does too", () => {
    const view = mount("|:::pill [ ] A\n  b\n  c");
    const pill = scanPills(view.state)[0]!;
    const click = () =>
      view.dom
        .querySelector(".cm-pill-header")!
        .dispatchEvent(new MouseEvent("click", { bubbles: true, button: 0, detail: 1 }));
    click();
    expect(isPillCollapsed(view.state, pill)).toBe(true);
    click();
    expect(isPillCollapsed(view.state, pill)).toBe(false);
    const toggle = view.dom.querySelector<HTMLButtonElement>(".cm-pill-fold-toggle")!;
    expect(toggle.dataset).toMatchObject({ foldCollapsed: "false", foldHeader: "0", foldFrom: "13", foldTo: "21" });
    toggle.click();
    expect(isPillCollapsed(view.state, pill)).toBe(true);
    const updated = view.dom.querySelector<HTMLButtonElement>(".cm-pill-fold-toggle")!;
    expect([updated.getAttribute("aria-expanded"), updated.title]).toEqual(["false", "Desplegar píldora"]);
  });

  it("an empty title shows its placeholder until the cursor stands at the title start", () => {
    const view = mount(":::pill [ ] \nx|");
    expect(view.dom.querySelector(".cm-pill-title-placeholder")!.textContent).toBe("Título de la píldora…");
    view.dispatch({ selection: { anchor: scanPills(view.state)[0]!.titleFrom } });
    expect(view.dom.querySelector(".cm-pill-title-placeholder")).toBeNull();
  });

  it("two clicks on a pill's box give the header text back, each one undo step", () => {
    const view = mount(":::pill [ ] A\n  b|");
    const box = () => view.dom.querySelector<HTMLInputElement>(".cm-pill-checkbox")!;
    box().click();
    expect(view.state.doc.line(1).text).toBe(":::pill [x] A");
    box().click();
    expect(view.state.doc.line(1).text).toBe(":::pill [ ] A");
    undo(view);
    expect(view.state.doc.line(1).text).toBe(":::pill [x] A");
    undo(view);
    expect(view.state.doc.line(1).text).toBe(":::pill [ ] A");
  });

  it("a task's box ticks and unticks the task", () => {
    const view = mount("- [ ] pan\n* [X] leche|");
    const boxes = view.dom.querySelectorAll<HTMLInputElement>(".cm-task-checkbox");
    expect([...boxes].map((box) => box.getAttribute("aria-label"))).toEqual(["Marcar tarea", "Desmarcar tarea"]);
    boxes[0]!.click();
    view.dom.querySelectorAll<HTMLInputElement>(".cm-task-checkbox")[1]!.click();
    expect(view.state.doc.toString()).toBe("- [x] pan\n* [ ] leche");
  });
});
