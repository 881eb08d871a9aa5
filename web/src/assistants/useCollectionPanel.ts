// The collection panel's hook: its state in the reducer, its calls in a controller made for the
// cloud, and the React lifetimes that start them: a load for each account, the live channel and
// the window's return for reloads, and the panel leaving the screen.
import { useEffect, useMemo, useReducer, useRef, useState } from "react";
import type { AccountSession } from "../documents/editorState";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import type { CloudAccess } from "./cloudAccess";
import { subscribeCollectionChanges } from "./collectionChannel";
import type { CollectionItem } from "./collectionItem";
import { CollectionPanelController } from "./collectionPanelController";
import {
  collectionPanelReducer,
  initialPanelState,
  panelView,
  type CollectionPanelState,
  type PanelView,
} from "./collectionPanelState";
import { searchCollection } from "./collectionSearch";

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

export function useCollectionPanel(session: AccountSession | null, cloud: CloudAccess): CollectionPanel {
  const [state, dispatch] = useReducer(collectionPanelReducer, initialPanelState);
  const [retries, setRetries] = useState(0);
  const stateRef = useRef(state);
  stateRef.current = state;
  // One controller per cloud; the one of a cloud left behind is hidden, so its answers are dropped.
  const controller = useMemo(() => new CollectionPanelController(cloud, dispatch, () => stateRef.current), [cloud]);

  useEffect(() => {
    controller.show();
    return () => controller.hide();
  }, [controller]);

  // A load for each account, each new record of its login (a sign-in or a restore builds one:
  // the record carries no token, so a new login shows as a new record) and each "Volver a intentar".
  const teacherId = session?.teacherId;
  const institutionId = session?.institutionId ?? "";
  const loginRecord = session;
  useEffect(() => {
    controller.load(teacherId === undefined ? null : { teacherId, institutionId });
  }, [controller, teacherId, institutionId, loginRecord, retries]);

  const ownerId = state.identity?.userId;
  const ownerInstitution = state.identity?.institutionId;
  useEffect(() => {
    if (ownerId === undefined || ownerInstitution === undefined) return;
    return subscribeCollectionChanges(
      cloud,
      { userId: ownerId, institutionId: ownerInstitution },
      controller.requestReload,
    );
  }, [cloud, ownerId, ownerInstitution, controller]);

  useEffect(() => onPageEvent(pageEvent.focusReturn, controller.requestReload), [controller]);

  return {
    state,
    view: panelView(session !== null, state),
    shownItems: searchCollection(state.items, state.search),
    retry: () => setRetries((count) => count + 1),
    typeSearch: (text) => dispatch({ type: "searchTyped", text }),
    typeAdd: (text) => dispatch({ type: "addTyped", text }),
    add: controller.add,
    startEdit: (item) => dispatch({ type: "editStarted", item }),
    typeEdit: (change) => dispatch({ type: "editTyped", ...change }),
    closeEdit: () => dispatch({ type: "editClosed" }),
    saveEdit: controller.saveEdit,
    askDelete: (id) => dispatch({ type: "deleteAsked", id }),
    dismissDelete: () => dispatch({ type: "deleteDismissed" }),
    confirmDelete: controller.confirmDelete,
    openLink: controller.openLink,
  };
}
