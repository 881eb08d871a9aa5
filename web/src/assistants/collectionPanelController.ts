// The collection panel's effects: loading for the signed-in account, the debounced reload, and
// the add, edit and delete calls. Every answer is applied only while the panel is shown and its
// load generation is the one that started the call; what an answer changes is the reducer's.
import { openUrl } from "../shell/opener";
import type { CloudAccess } from "./cloudAccess";
import {
  addFailureNotice,
  collectionLoadErrorText,
  deleteFailedNotice,
  editFailure,
  openLinkFailedNotice,
} from "./collectionFailures";
import type { CollectionIdentity } from "./collectionItem";
import { canAdd, draftToSave, type CollectionPanelState, type PanelAction } from "./collectionPanelState";
import {
  addCollectionItem,
  deleteCollectionItem,
  editCollectionItem,
  fetchCollectionIdentity,
  listCollection,
} from "./collectionRpc";
import { collectionReloadDelayMs, noticeDurationMs } from "./collectionTexts";

type Timer = ReturnType<typeof setTimeout>;

/** The account a load is for. */
interface PanelAccount {
  teacherId: string;
  institutionId: string;
}

type BusyFlags = { adding: boolean; saving: boolean; deleting: boolean };

const idle = (): BusyFlags => ({ adding: false, saving: false, deleting: false });

/** Runs the panel's calls for one cloud; the hook hands it the reducer's dispatch and state. */
export class CollectionPanelController {
  private shown = true;
  private generation = 0;
  private identity: CollectionIdentity | null = null;
  private reloads = 0;
  private reloadTimer: Timer | null = null;
  private noticeTimer: Timer | null = null;
  // Set at once, not at the next render, so a second press cannot start a second call.
  private busy = idle();

  constructor(
    private readonly cloud: CloudAccess,
    private readonly dispatch: (action: PanelAction) => void,
    private readonly state: () => CollectionPanelState,
  ) {}

  /** The panel is on screen: answers may be applied. */
  show(): void {
    this.shown = true;
  }

  /** The panel left the screen: no answer is applied, no timer fires. */
  hide(): void {
    this.shown = false;
    this.cancelReload();
    this.cancelNotice();
  }

  /** Starts everything anew for the account (null: signed out); answers of earlier loads are dropped. */
  load(account: PanelAccount | null): void {
    const started = ++this.generation;
    this.cancelReload();
    this.cancelNotice();
    this.identity = null;
    this.busy = idle();
    this.dispatch({ type: "loadStarted", signedIn: account !== null });
    if (account === null) return;
    void (async () => {
      try {
        const owner = (await fetchCollectionIdentity(this.cloud)) ?? {
          userId: account.teacherId,
          institutionId: account.institutionId,
        };
        const items = await listCollection(this.cloud, owner);
        if (!this.isCurrent(started)) return;
        this.identity = owner;
        this.dispatch({ type: "loaded", identity: owner, items });
      } catch (error) {
        if (!this.isCurrent(started)) return;
        console.error("Tessaro: no se pudo cargar:", error);
        this.dispatch({ type: "loadFailed", text: collectionLoadErrorText(error) });
      }
    })();
  }

  /** Reloads the list once no other request came for the reload delay. */
  readonly requestReload = (): void => {
    this.cancelReload();
    this.reloadTimer = setTimeout(() => {
      this.reloadTimer = null;
      void this.reload();
    }, collectionReloadDelayMs);
  };

  readonly add = async (): Promise<void> => {
    const owner = this.identity;
    const current = this.state();
    if (!canAdd(current) || this.busy.adding || owner === null) return;
    const started = this.generation;
    this.busy.adding = true;
    this.dispatch({ type: "addStarted" });
    try {
      const item = await addCollectionItem(this.cloud, current.addText, owner);
      if (!this.isCurrent(started)) return;
      this.dispatch({ type: "added", item });
      if (item === null) this.requestReload();
    } catch (error) {
      if (!this.isCurrent(started)) return;
      console.error("Tessaro: no se pudo agregar:", error);
      this.dispatch({ type: "addFailed" });
      this.notify(addFailureNotice(error));
    } finally {
      this.release(started, "adding");
    }
  };

  readonly saveEdit = async (): Promise<void> => {
    if (this.busy.saving) return;
    const plan = draftToSave(this.state());
    if (plan.kind === "close") this.dispatch({ type: "editClosed" });
    if (plan.kind !== "send") return;
    const { item, draft } = plan;
    const started = this.generation;
    this.busy.saving = true;
    this.dispatch({ type: "saveStarted" });
    try {
      const changed = await editCollectionItem(this.cloud, item, draft.text, draft.url);
      if (!this.isCurrent(started)) return;
      this.dispatch({ type: "saved", id: item.id, item: changed });
      if (changed === null) this.requestReload();
    } catch (error) {
      if (!this.isCurrent(started)) return;
      console.error("Tessaro: no se pudo editar:", error);
      const failure = editFailure(error, item.kind);
      this.dispatch({ type: "saveFailed", id: item.id, itemGone: failure.itemGone });
      this.notify(failure.notice);
    } finally {
      this.release(started, "saving");
    }
  };

  readonly confirmDelete = async (): Promise<void> => {
    const id = this.state().pendingDelete;
    if (id === null || this.busy.deleting) return;
    const started = this.generation;
    this.busy.deleting = true;
    this.dispatch({ type: "deleteStarted" });
    try {
      await deleteCollectionItem(this.cloud, id);
      if (this.isCurrent(started)) this.dispatch({ type: "deleted", id });
    } catch (error) {
      if (!this.isCurrent(started)) return;
      console.error("Tessaro: no se pudo borrar:", error);
      this.dispatch({ type: "deleteFailed" });
      this.notify(deleteFailedNotice);
      this.requestReload();
    } finally {
      this.release(started, "deleting");
    }
  };

  readonly openLink = (url: string): void => {
    openUrl(url).catch((error: unknown) => {
      console.error("Tessaro: no se pudo abrir el enlace:", error);
      if (this.shown) this.notify(openLinkFailedNotice);
    });
  };

  private isCurrent(started: number): boolean {
    return this.shown && started === this.generation;
  }

  // Clears a busy flag unless a newer load has already reset them all.
  private release(started: number, flag: keyof BusyFlags): void {
    if (started === this.generation) this.busy[flag] = false;
  }

  private async reload(): Promise<void> {
    const owner = this.identity;
    if (owner === null) return;
    const started = this.generation;
    const serial = ++this.reloads;
    try {
      const items = await listCollection(this.cloud, owner);
      if (this.isCurrent(started) && serial === this.reloads) this.dispatch({ type: "listReplaced", items });
    } catch (error) {
      console.error("Tessaro: no se pudo recargar la lista:", error);
    }
  }

  private notify(text: string): void {
    this.dispatch({ type: "noticeShown", text });
    this.cancelNotice();
    this.noticeTimer = setTimeout(() => {
      this.noticeTimer = null;
      this.dispatch({ type: "noticeCleared" });
    }, noticeDurationMs);
  }

  private cancelReload(): void {
    if (this.reloadTimer !== null) clearTimeout(this.reloadTimer);
    this.reloadTimer = null;
  }

  private cancelNotice(): void {
    if (this.noticeTimer !== null) clearTimeout(this.noticeTimer);
    this.noticeTimer = null;
  }
}
