// @vitest-environment jsdom
import { EditorSelection, EditorState } from "@codemirror/state";
import { foldEffect } from "@codemirror/language";
import { Decoration, EditorView, type DecorationSet } from "@codemirror/view";
import { describe, expect, it, vi } from "vitest";
import { drawnRanges } from "../lines";
import { mayHoldLink } from "./drawnLinks";
import { fileLinkDecorationsIn } from "./fileLinks";
import { FileLinkWidget } from "./fileLinkWidget";
import type { LinkOpener } from "./linkClick";
import { noteView, plainServices, viewsOfEachTest } from "../testing/editorFixture";
import { randomEdit, randomNote, seeded } from "../testing/randomNotes";

const { keep } = viewsOfEachTest();

function mount(
  doc: string,
  opener: Partial<LinkOpener> = {},
  notePath: string | null = "/home/ana/Notas/Plan.md",
): EditorView {
  const services = plainServices();
  // The text is put in after the start, since the notation would read "<" and ">" as a selection.
  const { view } = noteView("", [], [], {
    ...services,
    opener: { ...services.opener, inShell: () => true, notePath: () => notePath, ...opener },
    images: { ...services.images, activeNote: () => ({ id: "t", path: notePath }) },
  });
  view.dispatch({ changes: { from: 0, insert: doc } });
  keep(view);
  return view;
}

const drawn = (view: EditorView) =>
  [...view.dom.querySelectorAll(".cm-file-link")].map((link) => ({
    name: link.querySelector(".cm-file-link-name")!.textContent,
    title: link.querySelector<HTMLElement>(".cm-file-link-name")!.title,
  }));

describe("which links are drawn as file links", () => {
  // [link text, shown name and tooltip, or null for plain Markdown]
  const cases: [string, { name: string; title: string } | null][] = [
    ["[Plan](Plan_files/plan.pdf)", { name: "Plan", title: "Abrir Plan_files/plan.pdf" }],
    ["[Mi plan](<Plan_files/mi plan.pdf>)", { name: "Mi plan", title: "Abrir Plan_files/mi plan.pdf" }],
    ["[a](FILE:///home/ana/a.pdf)", { name: "a", title: "Abrir FILE:///home/ana/a.pdf" }],
    ["[a\\]b \\\\ \\*c](otra%20nota.md)", { name: "a]b \\ \\*c", title: "Abrir otra%20nota.md" }],
    ["[web](https://example.org)", null],
    ["[correo](mailto:ana@example.org)", null],
    ["[red](//servidor/carpeta)", null],
    ["[sección](#arriba)", null],
    ['[con título](plan.pdf "Plan")', null],
    ["![imagen](foto.png)", null],
    ["<https://example.org>", null],
  ];
  it.each(cases)("%s", (text, expected) => {
    expect(drawn(mount(`ver ${text} y más`))).toEqual(expected ? [expected] : []);
  });

  it("draws them without a note path, and not next to a folded range", () => {
    expect(drawn(mount("[Plan](plan.pdf)", {}, null)).length).toBe(1);
    const view = mount("# T\n[Plan](plan.pdf)\nfin");
    view.dispatch({ effects: foldEffect.of({ from: 3, to: 20 }) });
    expect(drawn(view)).toEqual([]);
  });

  it("names the edit button after the link", () => {
    const edit = mount("[Plan](plan.pdf)").dom.querySelector(".cm-file-link-edit")!;
    expect([edit.textContent, edit.getAttribute("title"), edit.getAttribute("aria-label")]).toEqual([
      "Editar",
      "Cambiar nombre visible y archivo",
      "Editar enlace Plan",
    ]);
  });
});

// The view's set of drawn file links, found among its atomic ranges.
function fileLinkSet(view: EditorView): DecorationSet {
  const sets = view.state.facet(EditorView.atomicRanges).map((source) => source(view));
  const holdsLink = (set: DecorationSet) => {
    let found = false;
    set.between(0, view.state.doc.length, (_from, _to, decoration) => {
      found = decoration.spec.widget instanceof FileLinkWidget;
      return found ? false : undefined;
    });
    return found;
  };
  return sets.find(holdsLink)!;
}

describe("the drawn links across updates", () => {
  const linksAt = (set: DecorationSet) => {
    const at: number[] = [];
    set.between(0, 1e9, (from) => void at.push(from));
    return at;
  };

  it("keeps its set while the same lines stay drawn, and draws a line the selection goes to", () => {
    const doc = `[A](a.pdf)\n${"x\n".repeat(3000)}[B](b.pdf)`;
    const view = mount(doc);
    const first = fileLinkSet(view);
    expect(linksAt(first)).toEqual([0]);
    view.dispatch({ selection: { anchor: 12 } });
    expect(fileLinkSet(view)).toBe(first);
    view.dispatch({ selection: { anchor: doc.length } });
    expect(linksAt(fileLinkSet(view))).toEqual([0, doc.length - 10]);
    view.dispatch({ changes: { from: 0, insert: "y" } });
    expect(linksAt(fileLinkSet(view))).toEqual([1, doc.length - 9]);
  });
});

describe("the drawn links after an edit", () => {
  const listed = (set: DecorationSet) => {
    const out: string[] = [];
    const widgets: unknown[] = [];
    set.between(0, 1e9, (from, to, value) => {
      const widget = value.spec.widget as FileLinkWidget;
      out.push(`${from}-${to}`);
      widgets.push(widget);
    });
    return { out, widgets };
  };

  it("equal the links read anew after random edits, folds and cursor moves", () => {
    const next = seeded(20261216);
    for (let round = 0; round < 30; round++) {
      const view = mount(randomNote(next, 40));
      for (let step = 0; step < 25; step++) {
        const doc = view.state.doc;
        const roll = next();
        if (roll < 0.2) {
          view.dispatch({ selection: EditorSelection.cursor(Math.floor(next() * (doc.length + 1))) });
        } else if (roll < 0.25 && doc.lines > 3) {
          const line = doc.line(1 + Math.floor(next() * (doc.lines - 2)));
          view.dispatch({ effects: foldEffect.of({ from: line.to, to: doc.line(line.number + 1).to }) });
        } else {
          const change = randomEdit(next, doc) as { from: number; to: number; insert: string };
          view.dispatch({
            changes: change,
            selection: EditorSelection.cursor(change.from + change.insert.length),
            userEvent: "input.type",
          });
        }
        const fresh = listed(fileLinkDecorationsIn(view.state, drawnRanges(view)));
        const drawnNow = listed(fileLinkSet(view) ?? Decoration.none);
        const what = `step ${step} of round ${round}:\n${view.state.doc.toString()}`;
        expect(drawnNow.out, what).toEqual(fresh.out);
        drawnNow.widgets.forEach((widget, i) =>
          expect((widget as FileLinkWidget).eq(fresh.widgets[i] as FileLinkWidget), what).toBe(true),
        );
      }
    }
  });

  it("keep the links of the stretches a key left alone, and read again the one it typed in", () => {
    const doc = "[A](a.pdf)\n\nUn párrafo.\n\nOtro párrafo.\n\n[B](b.pdf) y [C](c.pdf)";
    const view = mount(doc);
    const before = listed(fileLinkSet(view)).widgets;
    expect(before).toHaveLength(3);
    view.dispatch({ changes: { from: doc.indexOf("Otro"), insert: "x" }, userEvent: "input.type" });
    const typedInParagraph = listed(fileLinkSet(view));
    expect(typedInParagraph.out).toEqual(["0-10", "41-51", "54-64"]);
    typedInParagraph.widgets.forEach((widget, i) => expect(widget).toBe(before[i]));
    view.dispatch({ changes: { from: view.state.doc.length, insert: "!" }, userEvent: "input.type" });
    const typedAtLinks = listed(fileLinkSet(view)).widgets;
    expect(typedAtLinks[0]).toBe(before[0]);
    expect(typedAtLinks[1]).not.toBe(before[1]);
  });

  it("read every link again when a reference definition is typed", () => {
    const view = mount("Ver [Plan][p]\n\ntexto\n\n");
    expect(listed(fileLinkSet(view) ?? Decoration.none).out).toEqual([]);
    view.dispatch({ changes: { from: view.state.doc.length, insert: "[p]: plan.pdf" }, userEvent: "input.type" });
    expect(listed(fileLinkSet(view) ?? Decoration.none).out).toEqual(
      listed(fileLinkDecorationsIn(view.state, drawnRanges(view))).out,
    );
  });
});

describe("whether drawn lines may hold a file link", () => {
  const doc = "un párrafo\nver [Plan](plan.pdf) hoy\notro párrafo";
  const state = EditorState.create({ doc });
  const link = doc.indexOf("[Plan]");
  // [ranges, expected]
  const cases: [string, { from: number; to: number }[], boolean][] = [
    [
      "lines without one",
      [
        { from: 0, to: 5 },
        { from: doc.indexOf("otro"), to: doc.length },
      ],
      false,
    ],
    ["a range on the link's line but not on the link", [{ from: link + 16, to: link + 18 }], true],
    ["a range that ends just before the link", [{ from: 0, to: link - 1 }], true],
    ["a range inside the label", [{ from: link + 1, to: link + 2 }], true],
  ];
  it.each(cases)("%s", (_what, ranges, expected) => expect(mayHoldLink(state, ranges)).toBe(expected));

  it("reads long stretches for links instead of looking through them", () => {
    const long = EditorState.create({ doc: "x".repeat(20_000) });
    expect(mayHoldLink(long, [{ from: 0, to: 20_000 }])).toBe(true);
  });
});

describe("clicking a file link's name", () => {
  const click = (view: EditorView) => view.dom.querySelector<HTMLButtonElement>(".cm-file-link-name")!.click();

  it("opens a note in the editor and any other file with the system", async () => {
    const opener = { openPath: vi.fn(async () => {}), openWithSystem: vi.fn(async () => {}), notify: vi.fn() };
    click(mount("[Otra](sub/otra%20nota.md)", opener));
    click(mount("[Plan](Plan_files/plan.pdf)", opener));
    await vi.waitFor(() => expect(opener.openWithSystem).toHaveBeenCalledWith("/home/ana/Notas/Plan_files/plan.pdf"));
    expect(opener.openPath).toHaveBeenCalledWith("/home/ana/Notas/sub/otra nota.md");
    expect(opener.notify).not.toHaveBeenCalled();
  });

  it("asks for a saved note in the desktop application, and says when the target is missing", async () => {
    const notify = vi.fn();
    click(mount("[Plan](plan.pdf)", { notify }, null));
    click(mount("[Plan](plan.pdf)", { notify, inShell: () => false }));
    click(mount("[Plan](plan.pdf)", { notify, linkTargetExists: async () => false }));
    await vi.waitFor(() => expect(notify).toHaveBeenCalledTimes(3));
    expect(notify.mock.calls.map((call) => call[0])).toEqual([
      "Guardá la nota y abrí el enlace desde la aplicación de escritorio.",
      "Guardá la nota y abrí el enlace desde la aplicación de escritorio.",
      "No encontré el archivo enlazado.",
    ]);
  });
});
