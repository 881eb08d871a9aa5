// The collection panel's state as plain data, and every change of it as a pure step. The panel's
// controller runs the calls and hands their answers here; timers and generations stay with it.
import {
  replaceItem,
  sortNewestFirst,
  withItem,
  withoutItem,
  type CollectionIdentity,
  type CollectionItem,
} from "./collectionItem";

/** The item being edited: its id and the fields as typed. */
export interface ItemDraft {
  id: string;
  text: string;
  url: string;
}

export interface CollectionPanelState {
  identity: CollectionIdentity | null;
  items: CollectionItem[];
  loading: boolean;
  /** The load error's sentence, "" when none. */
  loadError: string;
  notice: string;
  addText: string;
  adding: boolean;
  search: string;
  editing: ItemDraft | null;
  saving: boolean;
  /** Id of the item whose delete is being confirmed. */
  pendingDelete: string | null;
  deleting: boolean;
}

export const initialPanelState: CollectionPanelState = {
  identity: null,
  items: [],
  loading: false,
  loadError: "",
  notice: "",
  addText: "",
  adding: false,
  search: "",
  editing: null,
  saving: false,
  pendingDelete: null,
  deleting: false,
};

export type PanelAction =
  /** A load begins (`signedIn`) or the account left: everything is cleared. */
  | { type: "loadStarted"; signedIn: boolean }
  | { type: "loaded"; identity: CollectionIdentity; items: CollectionItem[] }
  | { type: "loadFailed"; text: string }
  | { type: "listReplaced"; items: CollectionItem[] }
  | { type: "searchTyped"; text: string }
  | { type: "addTyped"; text: string }
  | { type: "addStarted" }
  /** The answer of an add: the new item, or none (the list is reloaded then). */
  | { type: "added"; item: CollectionItem | null }
  | { type: "addFailed" }
  | { type: "editStarted"; item: CollectionItem }
  | { type: "editTyped"; text?: string; url?: string }
  | { type: "editClosed" }
  | { type: "saveStarted" }
  /** The answer of an edit of item `id`: the changed item, or none (the list is reloaded then). */
  | { type: "saved"; id: string; item: CollectionItem | null }
  | { type: "saveFailed"; id: string; itemGone: boolean }
  | { type: "deleteAsked"; id: string }
  | { type: "deleteDismissed" }
  | { type: "deleteStarted" }
  | { type: "deleted"; id: string }
  | { type: "deleteFailed" }
  | { type: "noticeShown"; text: string }
  | { type: "noticeCleared" };

const closeEditorOf = (editing: ItemDraft | null, id: string): ItemDraft | null =>
  editing?.id === id ? null : editing;

export function collectionPanelReducer(state: CollectionPanelState, action: PanelAction): CollectionPanelState {
  switch (action.type) {
    case "loadStarted":
      return { ...initialPanelState, loading: action.signedIn };
    case "loaded":
      return { ...state, identity: action.identity, items: sortNewestFirst(action.items), loading: false };
    case "loadFailed":
      return { ...state, loadError: action.text, loading: false };
    case "listReplaced":
      return { ...state, items: sortNewestFirst(action.items) };
    case "searchTyped":
      return { ...state, search: action.text };
    case "addTyped":
      return { ...state, addText: action.text };
    case "addStarted":
      return { ...state, adding: true };
    case "added":
      return {
        ...state,
        adding: false,
        addText: "",
        items: action.item ? withItem(state.items, action.item) : state.items,
      };
    case "addFailed":
      return { ...state, adding: false };
    case "editStarted":
      return { ...state, editing: { id: action.item.id, text: action.item.content ?? "", url: action.item.url ?? "" } };
    case "editTyped":
      if (!state.editing) return state;
      return {
        ...state,
        editing: { ...state.editing, text: action.text ?? state.editing.text, url: action.url ?? state.editing.url },
      };
    case "editClosed":
      return { ...state, editing: null };
    case "saveStarted":
      return { ...state, saving: true };
    case "saved":
      return {
        ...state,
        saving: false,
        editing: closeEditorOf(state.editing, action.id),
        items: action.item ? replaceItem(state.items, action.item) : state.items,
      };
    case "saveFailed":
      if (!action.itemGone) return { ...state, saving: false };
      return {
        ...state,
        saving: false,
        editing: closeEditorOf(state.editing, action.id),
        items: withoutItem(state.items, action.id),
      };
    case "deleteAsked":
      return { ...state, pendingDelete: action.id };
    case "deleteDismissed":
      return state.deleting ? state : { ...state, pendingDelete: null };
    case "deleteStarted":
      return { ...state, deleting: true };
    case "deleted":
      return {
        ...state,
        deleting: false,
        pendingDelete: null,
        editing: closeEditorOf(state.editing, action.id),
        items: withoutItem(state.items, action.id),
      };
    case "deleteFailed":
      return { ...state, deleting: false, pendingDelete: null };
    case "noticeShown":
      return { ...state, notice: action.text };
    case "noticeCleared":
      return { ...state, notice: "" };
  }
}

/** Which of its four views the panel shows. */
export type PanelView = "signedOut" | "loading" | "loadError" | "loaded";

export function panelView(signedIn: boolean, state: CollectionPanelState): PanelView {
  if (!signedIn) return "signedOut";
  if (state.loadError !== "") return "loadError";
  // Before the first load has started there is no identity yet: that is loading too.
  if (state.loading || state.identity === null) return "loading";
  return "loaded";
}

/** Whether the open editor may save: not while a save runs, and a note needs a non-blank text. */
export function canSaveDraft(state: CollectionPanelState, kind: string): boolean {
  if (!state.editing || state.saving) return false;
  return kind === "link" || state.editing.text.trim() !== "";
}

/** Whether the add box may send: a non-blank text, no add running, a known owner. */
export function canAdd(state: CollectionPanelState): boolean {
  return state.addText.trim() !== "" && !state.adding && state.identity !== null;
}

/** What a save of the open editor does: nothing, close it (its item left the list), or send its draft. */
type DraftSave = { kind: "none" } | { kind: "close" } | { kind: "send"; item: CollectionItem; draft: ItemDraft };

export function draftToSave(state: CollectionPanelState): DraftSave {
  const draft = state.editing;
  if (draft === null) return { kind: "none" };
  const item = state.items.find((candidate) => candidate.id === draft.id);
  if (!item) return { kind: "close" };
  if (!canSaveDraft(state, item.kind)) return { kind: "none" };
  return { kind: "send", item, draft };
}
