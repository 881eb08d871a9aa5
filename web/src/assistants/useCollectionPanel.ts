// The collection panel's effects: loading for the signed-in account, the debounced reload, the
// live channel, and the add, edit and delete calls. Every answer is applied only while the panel
// is shown and its load generation is the one that started the call.
import { useCallback, useEffect, useReducer, useRef, useState } from "react";
import type { AccountSession } from "../documents/editorState";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { openUrl } from "../shell/opener";
import type { CloudAccess } from "./cloudAccess";
import { subscribeCollectionChanges } from "./collectionChannel";
import {
  addFailureNotice,
  collectionLoadErrorText,
  deleteFailedNotice,
  editFailure,
  openLinkFailedNotice,
} from "./collectionFailures";
import type { CollectionIdentity, CollectionItem } from "./collectionItem";
import {
  canAdd,
  canSaveDraft,
  collectionPanelReducer,
  initialPanelState,
  panelView,
  type CollectionPanelState,
  type PanelView,
} from "./collectionPanelState";
import {
  addCollectionItem,
  deleteCollectionItem,
  editCollectionItem,
  fetchCollectionIdentity,
  listCollection,
} from "./collectionRpc";
import { searchCollection } from "./collectionSearch";
import { collectionReloadDelayMs, noticeDurationMs } from "./collectionTexts";

export interface CollectionPanel {
  state: CollectionPanelState;
  view: PanelView;
  /** The items the search lets through. */
  shownItems: readonly CollectionItem[];
  retry(): void;
  typeSearch(text: string): void;
  typeAdd(text: string): void;
  add(): Promise<void>;
  startEdit(item: CollectionItem): void;
  typeEdit(change: { text?: string; url?: string }): void;
  closeEdit(): void;
  saveEdit(): Promise<void>;
  askDelete(id: string): void;
  dismissDelete(): void;
  confirmDelete(): Promise<void>;
  openLink(url: string): void;
}

type Timer = ReturnType<typeof setTimeout>;

export function useCollectionPanel(session: AccountSession | null, cloud: CloudAccess): CollectionPanel {
  const [state, dispatch] = useReducer(collectionPanelReducer, initialPanelState);
  const [retries, setRetries] = useState(0);
  const stateRef = useRef(state);
  stateRef.current = state;

  const shown = useRef(true);
  const generation = useRef(0);
  const identity = useRef<CollectionIdentity | null>(null);
  const reloads = useRef(0);
  const reloadTimer = useRef<Timer | null>(null);
  const noticeTimer = useRef<Timer | null>(null);
  // Set at once, not at the next render, so a second press cannot start a second call.
  const busy = useRef({ adding: false, saving: false, deleting: false });

  const isCurrent = (started: number) => shown.current && started === generation.current;

  const cancelReload = () => {
    if (reloadTimer.current !== null) clearTimeout(reloadTimer.current);
    reloadTimer.current = null;
  };
  const cancelNotice = () => {
    if (noticeTimer.current !== null) clearTimeout(noticeTimer.current);
    noticeTimer.current = null;
  };

  const notify = useCallback((text: string) => {
    dispatch({ type: "noticeShown", text });
    cancelNotice();
    noticeTimer.current = setTimeout(() => {
      noticeTimer.current = null;
      dispatch({ type: "noticeCleared" });
    }, noticeDurationMs);
  }, []);

  const reload = useCallback(async () => {
    const owner = identity.current;
    if (owner === null) return;
    const started = generation.current;
    const serial = ++reloads.current;
    try {
      const items = await listCollection(cloud, owner);
      if (isCurrent(started) && serial === reloads.current) dispatch({ type: "listReplaced", items });
    } catch (error) {
      console.error("Tessaro: no se pudo recargar la lista:", error);
    }
  }, [cloud]);

  const requestReload = useCallback(() => {
    cancelReload();
    reloadTimer.current = setTimeout(() => {
      reloadTimer.current = null;
      void reload();
    }, collectionReloadDelayMs);
  }, [reload]);

  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
      cancelReload();
      cancelNotice();
    };
  }, []);

  // A load for each account, each new record of its login (a sign-in or a restore builds one:
  // the record carries no token, so a new login shows as a new record) and each "Volver a intentar".
  const teacherId = session?.teacherId;
  const institutionId = session?.institutionId ?? "";
  const loginRecord = session;
  useEffect(() => {
    const started = ++generation.current;
    cancelReload();
    cancelNotice();
    identity.current = null;
    busy.current = { adding: false, saving: false, deleting: false };
    dispatch({ type: "loadStarted", signedIn: teacherId !== undefined });
    if (teacherId === undefined) return;
    void (async () => {
      try {
        const owner = (await fetchCollectionIdentity(cloud)) ?? { userId: teacherId, institutionId };
        const items = await listCollection(cloud, owner);
        if (!isCurrent(started)) return;
        identity.current = owner;
        dispatch({ type: "loaded", identity: owner, items });
      } catch (error) {
        if (!isCurrent(started)) return;
        console.error("Tessaro: no se pudo cargar:", error);
        dispatch({ type: "loadFailed", text: collectionLoadErrorText(error) });
      }
    })();
  }, [teacherId, institutionId, loginRecord, retries, cloud]);

  const ownerId = state.identity?.userId;
  const ownerInstitution = state.identity?.institutionId;
  useEffect(() => {
    if (ownerId === undefined || ownerInstitution === undefined) return;
    return subscribeCollectionChanges(cloud, { userId: ownerId, institutionId: ownerInstitution }, requestReload);
  }, [cloud, ownerId, ownerInstitution, requestReload]);

  useEffect(() => onPageEvent(pageEvent.focusReturn, requestReload), [requestReload]);

  // Clears a busy flag unless a newer load has already reset them all.
  const release = (started: number, flag: keyof typeof busy.current) => {
    if (started === generation.current) busy.current[flag] = false;
  };

  const add = useCallback(async () => {
    const owner = identity.current;
    const current = stateRef.current;
    if (!canAdd(current) || busy.current.adding || owner === null) return;
    const started = generation.current;
    busy.current.adding = true;
    dispatch({ type: "addStarted" });
    try {
      const item = await addCollectionItem(cloud, current.addText, owner);
      if (!isCurrent(started)) return;
      dispatch({ type: "added", item });
      if (item === null) requestReload();
    } catch (error) {
      if (!isCurrent(started)) return;
      console.error("Tessaro: no se pudo agregar:", error);
      dispatch({ type: "addFailed" });
      notify(addFailureNotice(error));
    } finally {
      release(started, "adding");
    }
  }, [cloud, notify, requestReload]);

  const saveEdit = useCallback(async () => {
    const current = stateRef.current;
    const draft = current.editing;
    if (draft === null || busy.current.saving) return;
    const item = current.items.find((candidate) => candidate.id === draft.id);
    if (!item) {
      dispatch({ type: "editClosed" });
      return;
    }
    if (!canSaveDraft(current, item.kind)) return;
    const started = generation.current;
    busy.current.saving = true;
    dispatch({ type: "saveStarted" });
    try {
      const changed = await editCollectionItem(cloud, item, draft.text, draft.url);
      if (!isCurrent(started)) return;
      dispatch({ type: "saved", id: item.id, item: changed });
      if (changed === null) requestReload();
    } catch (error) {
      if (!isCurrent(started)) return;
      console.error("Tessaro: no se pudo editar:", error);
      const failure = editFailure(error, item.kind);
      dispatch({ type: "saveFailed", id: item.id, itemGone: failure.itemGone });
      notify(failure.notice);
    } finally {
      release(started, "saving");
    }
  }, [cloud, notify, requestReload]);

  const confirmDelete = useCallback(async () => {
    const id = stateRef.current.pendingDelete;
    if (id === null || busy.current.deleting) return;
    const started = generation.current;
    busy.current.deleting = true;
    dispatch({ type: "deleteStarted" });
    try {
      await deleteCollectionItem(cloud, id);
      if (isCurrent(started)) dispatch({ type: "deleted", id });
    } catch (error) {
      if (!isCurrent(started)) return;
      console.error("Tessaro: no se pudo borrar:", error);
      dispatch({ type: "deleteFailed" });
      notify(deleteFailedNotice);
      requestReload();
    } finally {
      release(started, "deleting");
    }
  }, [cloud, notify, requestReload]);

  const openLink = useCallback(
    (url: string) => {
      openUrl(url).catch((error: unknown) => {
        console.error("Tessaro: no se pudo abrir el enlace:", error);
        if (shown.current) notify(openLinkFailedNotice);
      });
    },
    [notify],
  );

  return {
    state,
    view: panelView(session !== null, state),
    shownItems: searchCollection(state.items, state.search),
    retry: () => setRetries((count) => count + 1),
    typeSearch: (text) => dispatch({ type: "searchTyped", text }),
    typeAdd: (text) => dispatch({ type: "addTyped", text }),
    add,
    startEdit: (item) => dispatch({ type: "editStarted", item }),
    typeEdit: (change) => dispatch({ type: "editTyped", ...change }),
    closeEdit: () => dispatch({ type: "editClosed" }),
    saveEdit,
    askDelete: (id) => dispatch({ type: "deleteAsked", id }),
    dismissDelete: () => dispatch({ type: "deleteDismissed" }),
    confirmDelete,
    openLink,
  };
}
