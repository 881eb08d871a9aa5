// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { foldEffect, unfoldEffect } from "@codemirror/language";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ImageElement } from "./noteImageWidget";
import { noteTab, setUpHost, type HostHarness } from "../testing/editorHost";

let h: HostHarness;
afterEach(() => h.end());

const view = () => h.host.view!;
const drawn = () => [...view().dom.querySelectorAll<HTMLElement>(".cm-note-image")];

function show(content: string, extra = {}): void {
  h = setUpHost({ "/home/ana/Notas/Plan.md": content });
  h.fs.setBytes("/home/ana/Notas/Plan_files/imagen-1.png", new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
  h.showTabs([noteTab("Plan", content, extra)]);
}

// Lays the picture out as the web view would after loading: natural and shown sizes.
function loaded(element: HTMLElement, natural: number, shown = natural, height = shown / 2): HTMLImageElement {
  const picture = element.querySelector("img")!;
  Object.defineProperty(picture, "naturalWidth", { value: natural, configurable: true });
  picture.getBoundingClientRect = () => new DOMRect(0, 0, shown, height);
  Object.defineProperty(view().contentDOM, "clientWidth", { value: 700, configurable: true });
  picture.dispatchEvent(new Event("load"));
  return picture;
}

describe("which images are drawn", () => {
  // [image text, drawn]
  const cases: [string, boolean][] = [
    ["![](Plan_files/imagen-1.png)", true],
    ['![captura](<Plan_files/imagen-1.png> "Título")', true],
    ['<img src="Plan_files/imagen-1.png" width="320"><!---->', true],
    ["![](https://example.org/foto.png)", false],
    ["![](/home/ana/Notas/Plan_files/imagen-1.png)", false],
    ["![](file:///home/ana/Notas/Plan_files/imagen-1.png)", false],
    ["![](Plan_files/informe.pdf)", false],
    ["[no es imagen](Plan_files/imagen-1.png)", false],
  ];
  it.each(cases)("%s: %s", (image, expected) => {
    show(`antes ${image} después`);
    expect(drawn().length).toBe(expected ? 1 : 0);
  });

  it("draws an image typed into a paragraph, and keeps it while another paragraph is edited", () => {
    show("uno\n\ndos");
    for (const image of ['<img src="Plan_files/imagen-1.png" width="320">', "![](Plan_files/imagen-1.png)"]) {
      view().dispatch({ changes: { from: view().state.doc.length, insert: ` ${image}` }, userEvent: "input.type" });
    }
    const images = drawn();
    expect(images.length).toBe(2);
    view().dispatch({ changes: { from: 1, insert: "x" }, userEvent: "input.type" });
    expect(drawn()).toEqual(images);
  });

  it("draws nothing for a note without path", () => {
    show("![](Plan_files/imagen-1.png)", { path: null });
    expect(drawn()).toEqual([]);
  });

  it("leaves an image in a folded range as text and draws it once unfolded", () => {
    show("# T\n![](Plan_files/imagen-1.png)\nfin", { indentLevels: [{ from: 4, level: 1 }] });
    const fold = { from: 3, to: 32 };
    view().dispatch({ effects: foldEffect.of(fold) });
    expect(drawn()).toEqual([]);
    view().dispatch({ effects: unfoldEffect.of(fold) });
    expect(drawn().length).toBe(1);
  });

  it("shows the source until the picture loaded, then the picture with its alternative text and handles", async () => {
    show("![](Plan_files/imagen-1.png)");
    const [element] = drawn();
    expect(element!.classList.contains("is-loaded")).toBe(false);
    expect(element!.querySelector(".cm-note-image-source")!.textContent).toBe("![](Plan_files/imagen-1.png)");
    const picture = element!.querySelector("img")!;
    await vi.waitFor(() => expect(picture.src).toMatch(/^blob:/));
    expect([picture.alt, picture.draggable]).toEqual(["Imagen adjunta", false]);
    expect([...element!.querySelectorAll("button")].map((b) => b.getAttribute("aria-label"))).toEqual([
      "Cambiar tamaño de la imagen, esquina superior izquierda",
      "Cambiar tamaño de la imagen, esquina superior derecha",
      "Cambiar tamaño de la imagen, esquina inferior izquierda",
      "Cambiar tamaño de la imagen, esquina inferior derecha",
    ]);
    loaded(element!, 640);
    expect([element!.classList.contains("is-loaded"), element!.tabIndex]).toEqual([true, 0]);
  });
});

describe("selecting and resizing a drawn image", () => {
  it("selects on a click and on Enter, and Escape gives the editor back its focus", () => {
    show("![](Plan_files/imagen-1.png) y texto");
    const [element] = drawn();
    loaded(element!, 640);
    element!.querySelector("img")!.dispatchEvent(new MouseEvent("click", { bubbles: true }));
    expect(element!.classList.contains("is-selected")).toBe(true);
    document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(element!.classList.contains("is-selected")).toBe(false);
    element!.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    expect(element!.classList.contains("is-selected")).toBe(true);
    element!.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    expect(element!.classList.contains("is-selected")).toBe(false);
  });

  it("arrow keys on a handle change the width by 8 pixels, kept between 1 and the content width", () => {
    show("![](Plan_files/imagen-1.png)");
    const picture = loaded(drawn()[0]!, 640, 320);
    const handle = drawn()[0]!.querySelector<HTMLButtonElement>(".cm-note-image-handle-se")!;
    handle.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));
    expect(view().state.doc.toString()).toBe('<img src="Plan_files/imagen-1.png" width="328"><!---->');
    // The element stays, with the new reference.
    expect(drawn()[0]!.querySelector("img")).toBe(picture);
    // The content area is the content element's width less its padding.
    const style = getComputedStyle(view().contentDOM);
    const widest = 700 - parseFloat(style.paddingLeft || "0") - parseFloat(style.paddingRight || "0");
    picture.getBoundingClientRect = () => new DOMRect(0, 0, widest - 3, 300);
    drawn()[0]!
      .querySelector(".cm-note-image-handle-se")!
      .dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
    expect(view().state.doc.toString()).toBe(`<img src="Plan_files/imagen-1.png" width="${widest}"><!---->`);
    picture.getBoundingClientRect = () => new DOMRect(0, 0, 4, 2);
    drawn()[0]!
      .querySelector(".cm-note-image-handle-nw")!
      .dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft", bubbles: true }));
    expect(view().state.doc.toString()).toBe('<img src="Plan_files/imagen-1.png" width="1"><!---->');
  });

  it("at the natural width without alternative text writes the plain image again, each width one undo step", () => {
    show('<img src="Plan_files/imagen-1.png" width="320"><!---->');
    const image = ImageElement.of(drawn()[0]!)!;
    loaded(drawn()[0]!, 640, 320);
    image.saveWidth(640);
    expect(view().state.doc.toString()).toBe("![](Plan_files/imagen-1.png)");
    undo(view());
    expect(view().state.doc.toString()).toBe('<img src="Plan_files/imagen-1.png" width="320"><!---->');
  });

  it("an image with alternative text stays a tag at its natural width; an unchanged width writes nothing", () => {
    show("![Mapa](Plan_files/imagen-1.png)");
    const image = ImageElement.of(drawn()[0]!)!;
    loaded(drawn()[0]!, 640);
    image.saveWidth(640);
    expect(view().state.doc.toString()).toBe("![Mapa](Plan_files/imagen-1.png)");
    image.saveWidth(500);
    expect(view().state.doc.toString()).toBe('<img src="Plan_files/imagen-1.png" width="500" alt="Mapa"><!---->');
  });

  it("writes nothing when the note text at the image is no longer its source", () => {
    show("![](Plan_files/imagen-1.png)");
    const image = ImageElement.of(drawn()[0]!)!;
    loaded(drawn()[0]!, 640);
    image.reference = { ...image.reference, source: "![](otra.png)" };
    image.saveWidth(100);
    expect(view().state.doc.toString()).toBe("![](Plan_files/imagen-1.png)");
  });
});
