// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderView, type RenderedView } from "../testing/renderView";
import type { CollectionItem } from "./collectionItem";
import type { ItemDraft } from "./collectionPanelState";
import { CollectionItemCard, itemBadges } from "./CollectionItemCard";
import { buttonNamed, click, doubleClick, labelled, press, type } from "./testing/domActions";
import { link, note } from "./testing/collectionFixtures";

let view: RenderedView | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

const actions = () => ({
  onEdit: vi.fn(),
  onType: vi.fn(),
  onSave: vi.fn(),
  onCancel: vi.fn(),
  onAskDelete: vi.fn(),
  onOpen: vi.fn(),
});

function show(item: CollectionItem, options: { draft?: ItemDraft; canSave?: boolean } = {}) {
  const spies = actions();
  view = renderView(
    <ul>
      <CollectionItemCard
        item={item}
        draft={options.draft ?? null}
        canSave={options.canSave ?? true}
        deleteAsked={false}
        {...spies}
      />
    </ul>,
  );
  return spies;
}

const root = () => view!.container;
const body = () => root().querySelector(".collection-item-body > :first-child")!;

describe("a link", () => {
  const long = `https://ejemplo.org/${"a".repeat(60)}`;

  it.each<[string, CollectionItem, string, boolean, string | null]>([
    [
      "with a title",
      link("l", "https://ejemplo.org/guia", { content: "Guía" }),
      "Guía",
      true,
      "https://ejemplo.org/guia",
    ],
    ["in capitals, without a title", link("l", "HTTPS://EJEMPLO.ORG"), "HTTPS://EJEMPLO.ORG", true, null],
    ["with a long address and no title", link("l", long), `${long.slice(0, 60)}…`, true, null],
    [
      "with a long address under its title",
      link("l", long, { content: "Guía" }),
      "Guía",
      true,
      `${long.slice(0, 60)}…`,
    ],
    [
      "of another scheme",
      link("l", "ftp://ejemplo.org/archivo", { content: "Archivo" }),
      "Archivo",
      false,
      "ftp://ejemplo.org/archivo",
    ],
    [
      "without a scheme and a title",
      link("l", `ejemplo.org/${"b".repeat(70)}`),
      `ejemplo.org/${"b".repeat(70)}`,
      false,
      null,
    ],
  ])("%s", (_case, item, label, clickable, address) => {
    const spies = show(item);
    expect(body().textContent).toBe(label);
    expect(body().tagName).toBe(clickable ? "BUTTON" : "DIV");
    expect(root().querySelector(".collection-item-address")?.textContent ?? null).toBe(address);
    if (clickable) {
      expect(body().getAttribute("title")).toBe(item.url);
      click(body());
      expect(spies.onOpen).toHaveBeenCalledWith(item.url);
    }
  });

  it("shows its summary and opens the editor on a double click", () => {
    const spies = show(link("l", "https://ejemplo.org", { content: "Guía", summary: "Para sexto" }));
    expect(root().querySelector(".collection-item-summary")?.textContent).toBe("Para sexto");
    doubleClick(body());
    expect(spies.onEdit).toHaveBeenCalledTimes(1);
  });
});

describe("a note", () => {
  it("keeps its line breaks, stands in a text when it has none, and opens the editor on a double click", () => {
    const spies = show(note("n", { content: "uno\ndos" }));
    expect(body().textContent).toBe("uno\ndos");
    doubleClick(body());
    expect(spies.onEdit).toHaveBeenCalledTimes(1);
    view!.unmount();
    show(note("n", { content: "" }));
    expect(body().textContent).toBe("(Sin transcripción)");
  });

  it.each<[string, Partial<CollectionItem>, string[]]>([
    ["a voice note", { duration_ms: 65_400 }, ["Nota de voz · 1:05"]],
    [
      "an event with a date",
      { is_event: true, event_date: new Date(2024, 4, 2, 8, 30).toISOString() },
      ["Fecha del evento: 02 may 2024 · 08:30 a. m."],
    ],
    ["an event without a date", { is_event: true }, []],
  ])("shows the line of %s", (_case, changes, lines) => {
    show(note("n", { created_at: "", ...changes }));
    const meta = Array.from(root().querySelectorAll(".collection-item-meta > span"))
      .map((span) => span.textContent.replace(/\s/g, " "))
      .filter((line) => line !== "");
    expect(meta).toEqual(lines);
  });

  it("shows its creation time", () => {
    show(note("n", { created_at: new Date(2024, 2, 5, 21, 7).toISOString() }));
    expect(root().querySelector(".collection-item-created")!.textContent.replace(/\s/g, " ")).toBe(
      "05 mar 2024 · 09:07 p. m.",
    );
  });
});

describe("badges", () => {
  it("come as link, task, event, important, then the tags", () => {
    const item = link("l", "https://x.org", {
      is_task: true,
      is_event: true,
      is_important: true,
      tags: ["lengua", "sexto"],
    });
    expect(itemBadges(item)).toEqual([
      { text: "Enlace", tag: true },
      { text: "Tarea", tag: false },
      { text: "Evento", tag: false },
      { text: "Importante", tag: false },
      { text: "lengua", tag: true },
      { text: "sexto", tag: true },
    ]);
    expect(itemBadges(note("n"))).toEqual([]);
  });
});

describe("the controls", () => {
  it("edits with the pencil and asks for the delete with the check box", () => {
    const spies = show(note("n"));
    click(buttonNamed(root(), "Editar"));
    expect(spies.onEdit).toHaveBeenCalledTimes(1);
    click(labelled(root(), "Eliminar este item"));
    expect(spies.onAskDelete).toHaveBeenCalledTimes(1);
  });
});

describe("the editor", () => {
  it("edits a note in four rows of at most 20,000 letters, saving with Ctrl or Cmd and Enter", () => {
    const spies = show(note("n"), { draft: { id: "n", text: "texto", url: "" } });
    const box = labelled<HTMLTextAreaElement>(root(), "Texto de la nota")!;
    expect([box.rows, box.maxLength, box.value]).toEqual([4, 20_000, "texto"]);
    type(box, "otro");
    expect(spies.onType).toHaveBeenCalledWith({ text: "otro" });
    press(box, "Enter");
    expect(spies.onSave).not.toHaveBeenCalled();
    press(box, "Enter", { ctrlKey: true });
    press(box, "Enter", { metaKey: true });
    expect(spies.onSave).toHaveBeenCalledTimes(2);
    press(box, "Escape");
    expect(spies.onCancel).toHaveBeenCalledTimes(1);
  });

  it("edits a link's title and address of at most 2,000 letters each, saving with Enter", () => {
    const spies = show(link("l", "https://x.org"), { draft: { id: "l", text: "", url: "https://x.org" } });
    const title = labelled<HTMLInputElement>(root(), "Título")!;
    const address = labelled<HTMLInputElement>(root(), "Dirección (https://…)")!;
    expect([title.maxLength, address.maxLength, address.value]).toEqual([2_000, 2_000, "https://x.org"]);
    type(address, "");
    expect(spies.onType).toHaveBeenCalledWith({ url: "" });
    press(title, "Enter");
    expect(spies.onSave).toHaveBeenCalledTimes(1);
    click(buttonNamed(root(), "Cancelar"));
    expect(spies.onCancel).toHaveBeenCalledTimes(1);
  });

  it("disables Guardar when the draft may not be saved", () => {
    show(note("n"), { draft: { id: "n", text: " ", url: "" }, canSave: false });
    expect(buttonNamed(root(), "Guardar")!.disabled).toBe(true);
  });
});
