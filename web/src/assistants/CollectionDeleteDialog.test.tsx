// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderView, type RenderedView } from "../testing/renderView";
import type { CollectionItem } from "./collectionItem";
import { CollectionDeleteDialog, deleteDialogText } from "./CollectionDeleteDialog";
import { buttonNamed, click, mouseDown, press } from "./testing/domActions";
import { link, note } from "./testing/collectionFixtures";

let view: RenderedView | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

function show(item: CollectionItem, deleting = false) {
  const onCancel = vi.fn();
  const onConfirm = vi.fn();
  view = renderView(
    <CollectionDeleteDialog item={item} deleting={deleting} onCancel={onCancel} onConfirm={onConfirm} />,
  );
  return { onCancel, onConfirm };
}

const root = () => document.body;
const dialog = () => root().querySelector('[role="dialog"]')!;

describe("the question", () => {
  it.each<[string, CollectionItem, string, string]>([
    ["a note", note("n", { content: "Llevar mapas" }), "¿Eliminar esta nota?", "Llevar mapas"],
    ["a note without text", note("n", { content: null }), "¿Eliminar esta nota?", "(Sin transcripción)"],
    ["a link with a title", link("l", "https://x.org", { content: "Guía" }), "¿Eliminar este enlace?", "Guía"],
    ["a link without a title", link("l", "https://x.org"), "¿Eliminar este enlace?", "https://x.org"],
  ])("names %s", (_case, item, title, named) => {
    show(item);
    expect(dialog().querySelector("h3")?.textContent).toBe(title);
    expect(deleteDialogText(item)).toBe(named);
    expect(dialog().textContent).toContain(
      "Se elimina de Mis notas y también del teléfono, Corvela Desk y Corvela Board.",
    );
    expect(dialog().querySelector("blockquote")?.textContent).toBe(named);
  });

  it("focuses No first and deletes on Sí, eliminar", () => {
    const { onConfirm } = show(note("n"));
    expect(document.activeElement).toBe(buttonNamed(dialog(), "No"));
    click(buttonNamed(dialog(), "Sí, eliminar"));
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it("closes on No, ×, Escape and a press outside, but not on a press inside", () => {
    const { onCancel } = show(note("n"));
    click(buttonNamed(dialog(), "No"));
    click(buttonNamed(dialog(), "Cerrar sin eliminar"));
    press(document, "Escape");
    mouseDown(root().querySelector(".collection-delete-overlay")!);
    mouseDown(dialog());
    expect(onCancel).toHaveBeenCalledTimes(4);
  });

  it("stays while the delete runs", () => {
    const { onCancel, onConfirm } = show(note("n"), true);
    expect(buttonNamed(dialog(), "Eliminando…")?.disabled).toBe(true);
    for (const label of ["No", "Cerrar sin eliminar"]) expect(buttonNamed(dialog(), label)?.disabled).toBe(true);
    press(document, "Escape");
    mouseDown(root().querySelector(".collection-delete-overlay")!);
    expect(onCancel).not.toHaveBeenCalled();
    expect(onConfirm).not.toHaveBeenCalled();
  });
});
