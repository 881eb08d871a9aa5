// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderView, type RenderedView } from "../testing/renderView";
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import { loadFailedText, loadOfflineText, sessionClosedText } from "./collectionFailures";
import { initialPanelState, panelView, type CollectionPanelState } from "./collectionPanelState";
import { searchCollection } from "./collectionSearch";
import { TessaroPanelView } from "./TessaroPanel";
import { buttonNamed, click, labelled, press } from "./testing/domActions";
import { note } from "./testing/collectionFixtures";
import type { CollectionPanel } from "./useCollectionPanel";

let view: RenderedView | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
  vi.useRealTimers();
});

const owner = { userId: "u1", institutionId: "i1" };

/** The panel's model for a state, with every action a spy. */
function model(signedIn: boolean, changes: Partial<CollectionPanelState>): CollectionPanel {
  const state = { ...initialPanelState, ...changes };
  return {
    state,
    view: panelView(signedIn, state),
    shownItems: searchCollection(state.items, state.search),
    retry: vi.fn(),
    typeSearch: vi.fn(),
    typeAdd: vi.fn(),
    add: vi.fn(async () => {}),
    startEdit: vi.fn(),
    typeEdit: vi.fn(),
    closeEdit: vi.fn(),
    saveEdit: vi.fn(async () => {}),
    askDelete: vi.fn(),
    dismissDelete: vi.fn(),
    confirmDelete: vi.fn(async () => {}),
    openLink: vi.fn(),
  };
}

function show(panel: CollectionPanel, onLogin = vi.fn()) {
  view = renderView(<TessaroPanelView panel={panel} onLogin={onLogin} chat={<p className="chat-slot">chat</p>} />);
  return onLogin;
}

const root = () => view!.container;
const text = () => root().textContent ?? "";

describe("the four views", () => {
  it.each<[string, boolean, Partial<CollectionPanelState>, string[], string | null]>([
    [
      "signed out",
      false,
      {},
      [
        "Entrá con tu cuenta de Corvela para ver en Mis notas lo que guardás desde el teléfono, Corvela Desk y Corvela Board.",
        "Las notas de tu computadora siguen disponibles con o sin cuenta.",
      ],
      "Entrar con mi cuenta de Corvela",
    ],
    ["loading", true, { loading: true }, ["Cargando Mis notas…"], null],
    [
      "a closed session",
      true,
      { loadError: sessionClosedText },
      [sessionClosedText],
      "Entrar con mi cuenta de Corvela",
    ],
    ["offline", true, { loadError: loadOfflineText }, [loadOfflineText], "Volver a intentar"],
    ["a failed load", true, { loadError: loadFailedText }, [loadFailedText], "Volver a intentar"],
  ])("%s", (_case, signedIn, state, sentences, action) => {
    const panel = model(signedIn, state);
    const onLogin = show(panel);
    expect(root().querySelector("h2")?.textContent).toBe("Mis notas");
    for (const sentence of sentences) expect(text()).toContain(sentence);
    expect(labelled(root(), "Buscar en Mis notas")).toBeNull();
    expect(root().querySelector(".chat-slot")).toBeNull();
    if (action === null) return;
    expect(root().querySelectorAll(".tessaro-panel-message button")).toHaveLength(1);
    click(buttonNamed(root(), action));
    if (action === "Volver a intentar") expect(panel.retry).toHaveBeenCalledTimes(1);
    else expect(onLogin).toHaveBeenCalledTimes(1);
  });

  it("shows loading before the first load has started", () => {
    show(model(true, {}));
    expect(text()).toContain("Cargando Mis notas…");
  });

  it("shows the loaded view with the search, the count of all items, the add box and the chat", () => {
    const items = [note("n1", { content: "uno" }), note("n2", { content: "dos" })];
    show(model(true, { identity: owner, items, search: "uno" }));
    expect(labelled<HTMLInputElement>(root(), "Buscar en Mis notas")!.placeholder).toBe("Buscar en Mis notas");
    expect(root().querySelector(".tessaro-panel-count")?.textContent).toBe("2 elementos");
    expect(root().querySelectorAll(".collection-item")).toHaveLength(1);
    expect(labelled<HTMLInputElement>(root(), "Escribí una nota o pegá un enlace")!.maxLength).toBe(20_000);
    expect(root().querySelector(".chat-slot")).not.toBeNull();
  });

  it.each<[string, Partial<CollectionPanelState>, string[]]>([
    [
      "an empty collection",
      { items: [] },
      [
        "Todavía no hay nada en Mis notas",
        "Agregá una nota o un enlace aquí, o grabá una nota en la app Tessaro Notes del teléfono.",
      ],
    ],
    ["a search without hits", { items: [note("n1")], search: "zzz" }, ["Sin resultados"]],
  ])("tells %s", (_case, state, sentences) => {
    show(model(true, { identity: owner, ...state }));
    for (const sentence of sentences) expect(text()).toContain(sentence);
  });
});

describe("the add box", () => {
  it.each<[string, Partial<CollectionPanelState>, string, boolean]>([
    ["empty", { addText: "" }, "Agregar", true],
    ["blank", { addText: "   " }, "Agregar", true],
    ["with a text", { addText: "nota" }, "Agregar", false],
    ["while adding", { addText: "nota", adding: true }, "Guardando…", true],
  ])("%s", (_case, state, label, disabled) => {
    show(model(true, { identity: owner, ...state }));
    expect(buttonNamed(root(), label)?.disabled).toBe(disabled);
  });

  it("adds on Enter and takes the focus 30 ms after the owner is known", () => {
    vi.useFakeTimers();
    const panel = model(true, { identity: owner, addText: "nota" });
    show(panel);
    const box = labelled<HTMLInputElement>(root(), "Escribí una nota o pegá un enlace")!;
    act(() => void vi.advanceTimersByTime(29));
    expect(document.activeElement).not.toBe(box);
    act(() => void vi.advanceTimersByTime(1));
    expect(document.activeElement).toBe(box);
    press(box, "Enter");
    expect(panel.add).toHaveBeenCalledTimes(1);
  });

  it("shows a notice", () => {
    show(model(true, { identity: owner, notice: "No se pudo eliminar. Sigue en Mis notas. Volvé a intentarlo." }));
    expect(root().querySelector('[role="status"]')?.textContent).toBe(
      "No se pudo eliminar. Sigue en Mis notas. Volvé a intentarlo.",
    );
  });
});

describe("the find shortcut", () => {
  const find = () => act(() => emitPageEvent(pageEvent.collectionSearch));

  it("focuses and selects the search in the loaded view", () => {
    show(model(true, { identity: owner, search: "clase" }));
    find();
    const search = labelled<HTMLInputElement>(root(), "Buscar en Mis notas")!;
    expect(document.activeElement).toBe(search);
    expect([search.selectionStart, search.selectionEnd]).toEqual([0, 5]);
  });

  it.each<[string, boolean, Partial<CollectionPanelState>]>([
    ["signed out", false, {}],
    ["loading", true, { loading: true }],
    ["after a failed load", true, { loadError: loadFailedText }],
  ])("does nothing while %s", (_case, signedIn, state) => {
    show(model(signedIn, state));
    const before = document.activeElement;
    find();
    expect(document.activeElement).toBe(before);
  });
});

describe("the delete question", () => {
  it("appears for the item asked for, on an overlay of the page's body outside the panel", () => {
    const panel = model(true, { identity: owner, items: [note("n1", { content: "se va" })], pendingDelete: "n1" });
    show(panel);
    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.textContent).toContain("se va");
    // Inside the panel its stacking level would be the panel's, under the top bar and the sidebar.
    expect(root().contains(dialog)).toBe(false);
    expect(dialog.closest(".collection-delete-overlay")?.parentElement).toBe(document.body);
    click(buttonNamed(dialog, "Sí, eliminar"));
    expect(panel.confirmDelete).toHaveBeenCalledTimes(1);
  });
});
