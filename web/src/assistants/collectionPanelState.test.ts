import { describe, expect, it } from "vitest";
import {
  canAdd,
  canSaveDraft,
  collectionPanelReducer,
  draftToSave,
  initialPanelState,
  panelView,
  type CollectionPanelState,
  type PanelAction,
} from "./collectionPanelState";
import { link, note } from "./testing/collectionFixtures";

const owner = { userId: "u1", institutionId: "i1" };
const older = note("n1", { content: "vieja", created_at: "2024-01-01T00:00:00Z" });
const newer = note("n2", { content: "nueva", created_at: "2024-02-01T00:00:00Z" });
const site = link("l1", "https://ejemplo.org", { created_at: "2023-12-01T00:00:00Z" });

const loaded: CollectionPanelState = {
  ...initialPanelState,
  identity: owner,
  items: [newer, older, site],
};

const run = (state: CollectionPanelState, ...actions: PanelAction[]) => actions.reduce(collectionPanelReducer, state);

describe("loading", () => {
  it("clears everything when a load starts, and loads sorted", () => {
    const busy: CollectionPanelState = {
      ...loaded,
      loadError: "x",
      notice: "aviso",
      addText: "algo",
      adding: true,
      search: "vie",
      editing: { id: "n1", text: "t", url: "" },
      saving: true,
      pendingDelete: "n2",
      deleting: true,
    };
    expect(run(busy, { type: "loadStarted", signedIn: true })).toEqual({ ...initialPanelState, loading: true });
    expect(run(busy, { type: "loadStarted", signedIn: false })).toEqual(initialPanelState);
    expect(
      run(
        initialPanelState,
        { type: "loadStarted", signedIn: true },
        { type: "loaded", identity: owner, items: [site, older, newer] },
      ),
    ).toEqual({ ...loaded, loading: false });
  });

  it.each<[string, boolean, Partial<CollectionPanelState>, string]>([
    ["signed out", false, { identity: owner }, "signedOut"],
    ["before the first load", true, {}, "loading"],
    ["while loading", true, { loading: true, identity: owner }, "loading"],
    ["after a failed load", true, { loadError: "No se pudo cargar Mis notas. Volvé a intentarlo." }, "loadError"],
    ["loaded", true, { identity: owner }, "loaded"],
    ["loaded and empty", true, { identity: owner, items: [] }, "loaded"],
  ])("shows the %s view", (_case, signedIn, state, view) => {
    expect(panelView(signedIn, { ...initialPanelState, ...state })).toBe(view);
  });
});

describe("adding", () => {
  it.each<[string, Partial<CollectionPanelState>, boolean]>([
    ["a text", { addText: "hola" }, true],
    ["only blanks", { addText: " \n\t " }, false],
    ["nothing", { addText: "" }, false],
    ["while an add runs", { addText: "hola", adding: true }, false],
    ["without an owner", { addText: "hola", identity: null }, false],
  ])("may send %s: %s", (_case, state, expected) => {
    expect(canAdd({ ...loaded, ...state })).toBe(expected);
  });

  it("puts the new item at the top and empties the box; without an answer row only empties it", () => {
    const fresh = note("n3", { created_at: "2024-03-01T00:00:00Z" });
    const typed = run(loaded, { type: "addTyped", text: "nota" }, { type: "addStarted" });
    expect(run(typed, { type: "added", item: fresh })).toMatchObject({
      adding: false,
      addText: "",
      items: [fresh, newer, older, site],
    });
    expect(run(typed, { type: "added", item: null })).toMatchObject({
      adding: false,
      addText: "",
      items: loaded.items,
    });
  });

  it("keeps the text after a failed add", () => {
    const failed = run(loaded, { type: "addTyped", text: "nota" }, { type: "addStarted" }, { type: "addFailed" });
    expect(failed).toMatchObject({ adding: false, addText: "nota" });
  });
});

describe("editing", () => {
  it("opens the editor with the item's text and address, empty when missing", () => {
    expect(run(loaded, { type: "editStarted", item: site }).editing).toEqual({
      id: "l1",
      text: "",
      url: "https://ejemplo.org",
    });
    expect(run(loaded, { type: "editStarted", item: note("n9", { content: null }) }).editing).toEqual({
      id: "n9",
      text: "",
      url: "",
    });
  });

  it.each<[string, string, string, boolean]>([
    ["a note with text", "note", "texto", true],
    ["a note down to blanks", "note", "  \n ", false],
    ["a link with an emptied title", "link", "", true],
  ])("may save %s: %s", (_case, kind, text, expected) => {
    expect(canSaveDraft({ ...loaded, editing: { id: "x", text, url: "" } }, kind)).toBe(expected);
  });

  it("may not save while a save runs or with no editor open", () => {
    expect(canSaveDraft({ ...loaded, editing: { id: "x", text: "t", url: "" }, saving: true }, "note")).toBe(false);
    expect(canSaveDraft(loaded, "link")).toBe(false);
  });

  it("sends the draft of a listed item, closes the editor of one gone, and sends nothing else", () => {
    const editing = run(loaded, { type: "editStarted", item: older }, { type: "editTyped", text: "cambiada" });
    expect(draftToSave(editing)).toEqual({ kind: "send", item: older, draft: { id: "n1", text: "cambiada", url: "" } });
    expect(draftToSave(run(editing, { type: "listReplaced", items: [newer] }))).toEqual({ kind: "close" });
    expect(draftToSave(run(editing, { type: "editTyped", text: " " }))).toEqual({ kind: "none" });
    expect(draftToSave(run(editing, { type: "saveStarted" }))).toEqual({ kind: "none" });
    expect(draftToSave(loaded)).toEqual({ kind: "none" });
  });

  it("replaces the saved item and closes its editor", () => {
    const changed = { ...older, content: "cambiada" };
    const saving = run(
      loaded,
      { type: "editStarted", item: older },
      { type: "editTyped", text: "cambiada" },
      { type: "saveStarted" },
    );
    expect(run(saving, { type: "saved", id: "n1", item: changed })).toMatchObject({
      saving: false,
      editing: null,
      items: [newer, changed, site],
    });
  });

  it("leaves another item's editor open when an earlier save answers", () => {
    const saving = run(
      loaded,
      { type: "editStarted", item: older },
      { type: "saveStarted" },
      { type: "editStarted", item: newer },
    );
    expect(run(saving, { type: "saved", id: "n1", item: null }).editing?.id).toBe("n2");
  });

  it("removes an item deleted elsewhere; keeps the editor for any other failure", () => {
    const saving = run(
      loaded,
      { type: "editStarted", item: older },
      { type: "editTyped", text: "mío" },
      { type: "saveStarted" },
    );
    expect(run(saving, { type: "saveFailed", id: "n1", itemGone: true })).toMatchObject({
      saving: false,
      editing: null,
      items: [newer, site],
    });
    expect(run(saving, { type: "saveFailed", id: "n1", itemGone: false })).toMatchObject({
      saving: false,
      editing: { id: "n1", text: "mío" },
      items: loaded.items,
    });
  });
});

describe("deleting", () => {
  it("removes the item, closes its editor and the question", () => {
    const asked = run(
      loaded,
      { type: "editStarted", item: older },
      { type: "deleteAsked", id: "n1" },
      { type: "deleteStarted" },
    );
    expect(run(asked, { type: "deleted", id: "n1" })).toMatchObject({
      deleting: false,
      pendingDelete: null,
      editing: null,
      items: [newer, site],
    });
  });

  it("keeps the question open while the delete runs, and closes it after a failure", () => {
    const running = run(loaded, { type: "deleteAsked", id: "n1" }, { type: "deleteStarted" });
    expect(run(running, { type: "deleteDismissed" }).pendingDelete).toBe("n1");
    expect(run(running, { type: "deleteFailed" })).toMatchObject({
      deleting: false,
      pendingDelete: null,
      items: loaded.items,
    });
    expect(run(loaded, { type: "deleteAsked", id: "n1" }, { type: "deleteDismissed" }).pendingDelete).toBeNull();
  });
});
