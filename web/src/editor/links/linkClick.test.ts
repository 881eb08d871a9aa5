// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { afterEach, describe, expect, it, vi } from "vitest";
import { linkTargetAt, openLinkTarget } from "./linkClick";
import { noteView } from "../testing/editorFixture";

let view: EditorView | null = null;
afterEach(() => {
  view?.destroy();
  view = null;
});

describe("links under the pointer", () => {
  // [document, position, note path, expected target]
  const cases: [string, number, string | null, string | null][] = [
    ["ver [el plan](sub/plan%20a.md)", 6, "/home/ana/Notas/n.md", "/home/ana/Notas/sub/plan a.md"],
    ["ver [el plan](../otro%20plan.md)", 20, "/home/ana/Notas/n.md", "/home/ana/otro plan.md"],
    ["ver [web](https://example.org)", 6, "/home/ana/Notas/n.md", null],
    ["ver [el plan](plan.md)", 1, "/home/ana/Notas/n.md", null],
    ["ver [el plan](plan.md)", 6, null, null],
  ];
  it.each(cases)("%j at %i", (doc, pos, notePath, expected) => {
    view = noteView(doc).view;
    expect(linkTargetAt(view, pos, notePath)).toBe(expected);
  });
});

describe("opening a link target", () => {
  const opener = (exists: boolean, failure?: unknown) => ({
    linkTargetExists: vi.fn(async () => exists),
    openPath: vi.fn(async () => {
      if (failure !== undefined) throw failure;
    }),
    openWithSystem: vi.fn(async () => {}),
    notify: vi.fn(),
  });

  it("opens a note in the store and any other file with the system", async () => {
    const o = opener(true);
    await openLinkTarget("/n/a.md", o);
    await openLinkTarget("/n/a.pdf", o);
    expect(o.openPath).toHaveBeenCalledWith("/n/a.md");
    expect(o.openWithSystem).toHaveBeenCalledWith("/n/a.pdf");
    expect(o.notify).not.toHaveBeenCalled();
  });

  it("says so when the target is missing, or gives the failure's message, or a sentence of its own", async () => {
    const missing = opener(false);
    await openLinkTarget("/n/a.md", missing);
    expect(missing.notify).toHaveBeenCalledWith("No encontré el archivo enlazado.");
    const failing = opener(true, new Error("No se pudo leer."));
    await openLinkTarget("/n/a.md", failing);
    expect(failing.notify).toHaveBeenCalledWith("No se pudo leer.");
    const silent = opener(true, new Error(""));
    await openLinkTarget("/n/a.md", silent);
    expect(silent.notify).toHaveBeenCalledWith("No pude abrir el enlace.");
  });

  it("answers a refusal of the shell's scopes with a sentence of its own, never the refusal's text", async () => {
    const outside = opener(true, "forbidden path: /srv/compartido/plan.md");
    await openLinkTarget("/srv/compartido/plan.md", outside);
    expect(outside.notify).toHaveBeenCalledWith(
      "Corvela Tessaro no tiene permiso para abrir «plan.md». Solo puede abrir archivos que estén dentro de tu carpeta personal.",
    );
    const refused = {
      ...opener(true),
      openWithSystem: vi.fn(async () => Promise.reject("not allowed to open path /home/ana/informe.pdf")),
    };
    await openLinkTarget("/home/ana/informe.pdf", refused);
    const [[sentence]] = refused.notify.mock.calls as unknown as [[string]];
    expect(sentence).toMatch(
      /^Corvela Tessaro solo abre con otras aplicaciones los adjuntos guardados junto a la nota, y «informe\.pdf» está afuera\./,
    );
    expect(sentence).not.toContain("not allowed");
  });
});
