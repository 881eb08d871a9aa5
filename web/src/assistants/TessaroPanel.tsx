// The personal collection panel ("Mis notas"): the person's notes and links from the cloud,
// searched, added, edited and deleted here, kept current by the live channel, with the notes
// chat under the list. The frame shows it over the editor area.
import { useEffect, useRef, type ReactNode } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../documents/editorState";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { collectionIcon } from "../widgets/collectionIcon";
import { collectionName } from "../widgets/collectionName";
import type { CloudAccess } from "./cloudAccess";
import { CollectionDeleteDialog } from "./CollectionDeleteDialog";
import { loadErrorAsksSignIn } from "./collectionFailures";
import { CollectionItemCard } from "./CollectionItemCard";
import { canAdd, canSaveDraft } from "./collectionPanelState";
import { collectionCountText } from "./collectionSearch";
import { collectionFocusDelayMs, collectionLimits, collectionTexts } from "./collectionTexts";
import { TessaroChat } from "./TessaroChat";
import { useCollectionPanel, type CollectionPanel } from "./useCollectionPanel";
import "./TessaroPanel.css";

interface TessaroPanelProps {
  /** The window's documents; the panel follows the signed-in account in it. */
  store: EditorStoreApi;
  /** Asks the frame to open the sign-in dialog. */
  onLogin(): void;
  /**
   * The page's cloud client: `getCloudClient` itself. A new function at every drawing would
   * count as another cloud and load everything anew.
   */
  cloud: CloudAccess;
}

/** The panel with its effects; hiding it (unmounting) drops all its state. */
export function TessaroPanel({ store, onLogin, cloud }: TessaroPanelProps) {
  const session = useStore(store, (state) => state.session);
  const panel = useCollectionPanel(session, cloud);
  const identity = panel.state.identity;
  const chat = identity ? (
    <TessaroChat
      key={`${identity.userId}|${identity.institutionId}`}
      cloud={cloud}
      identity={identity}
      items={panel.state.items}
    />
  ) : null;
  return <TessaroPanelView panel={panel} onLogin={onLogin} chat={chat} />;
}

interface TessaroPanelViewProps {
  panel: CollectionPanel;
  onLogin(): void;
  /** The notes chat, shown under the list in the loaded view. */
  chat: ReactNode;
}

/** What the panel shows for its state; the panel's actions carry the person's out. */
export function TessaroPanelView({ panel, onLogin, chat }: TessaroPanelViewProps) {
  const { state, view } = panel;
  const search = useRef<HTMLInputElement>(null);
  const addBox = useRef<HTMLInputElement>(null);

  // The find shortcuts reach the search box; outside the loaded view there is none.
  useEffect(() => {
    const focusSearch = () => {
      search.current?.focus();
      search.current?.select();
    };
    return onPageEvent(pageEvent.collectionSearch, focusSearch);
  }, []);

  const ownerKey = state.identity ? `${state.identity.userId}|${state.identity.institutionId}` : null;
  useEffect(() => {
    if (ownerKey === null) return;
    const timer = setTimeout(() => addBox.current?.focus(), collectionFocusDelayMs);
    return () => clearTimeout(timer);
  }, [ownerKey]);

  const pending =
    state.pendingDelete === null ? undefined : state.items.find((item) => item.id === state.pendingDelete);

  return (
    <section className="tessaro-panel" aria-label={collectionName}>
      <header className="tessaro-panel-head">
        <span className="tessaro-panel-icon">{collectionIcon}</span>
        <h2 className="tessaro-panel-title">{collectionName}</h2>
        {view === "loaded" && (
          <div className="tessaro-panel-search">
            <input
              ref={search}
              type="search"
              aria-label={collectionTexts.search}
              placeholder={collectionTexts.search}
              value={state.search}
              onChange={(event) => panel.typeSearch(event.target.value)}
            />
            <span className="tessaro-panel-count">{collectionCountText(state.items.length)}</span>
          </div>
        )}
      </header>

      {view === "signedOut" && (
        <div className="tessaro-panel-message">
          <p>{collectionTexts.signInInvitation}</p>
          <button type="button" className="tessaro-panel-primary" onClick={onLogin}>
            {collectionTexts.signInButton}
          </button>
          <p className="tessaro-panel-hint">{collectionTexts.signInHint}</p>
        </div>
      )}

      {view === "loading" && (
        <div className="tessaro-panel-message" role="status">
          <p>{collectionTexts.loading}</p>
        </div>
      )}

      {view === "loadError" && (
        <div className="tessaro-panel-message">
          <p role="alert">{state.loadError}</p>
          {loadErrorAsksSignIn(state.loadError) ? (
            <button type="button" className="tessaro-panel-primary" onClick={onLogin}>
              {collectionTexts.signInButton}
            </button>
          ) : (
            <button type="button" className="tessaro-panel-primary" onClick={panel.retry}>
              {collectionTexts.retry}
            </button>
          )}
        </div>
      )}

      {view === "loaded" && (
        <>
          <div className="tessaro-panel-add">
            <input
              ref={addBox}
              type="text"
              aria-label={collectionTexts.addBox}
              placeholder={collectionTexts.addBox}
              maxLength={collectionLimits.addText}
              value={state.addText}
              onChange={(event) => panel.typeAdd(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter") void panel.add();
              }}
            />
            <button
              type="button"
              className="tessaro-panel-primary"
              disabled={!canAdd(state)}
              onClick={() => void panel.add()}
            >
              {state.adding ? collectionTexts.adding : collectionTexts.add}
            </button>
          </div>
          {state.notice !== "" && (
            <div className="tessaro-panel-notice" role="status">
              {state.notice}
            </div>
          )}
          <div className="tessaro-panel-list">
            {state.items.length === 0 ? (
              <div className="tessaro-panel-empty">
                <p>{collectionTexts.empty}</p>
                <p className="tessaro-panel-hint">{collectionTexts.emptyHint}</p>
              </div>
            ) : panel.shownItems.length === 0 ? (
              <div className="tessaro-panel-empty">
                <p>{collectionTexts.noResults}</p>
              </div>
            ) : (
              <ul>
                {panel.shownItems.map((item) => (
                  <CollectionItemCard
                    key={item.id}
                    item={item}
                    draft={state.editing?.id === item.id ? state.editing : null}
                    canSave={canSaveDraft(state, item.kind)}
                    deleteAsked={state.pendingDelete === item.id}
                    onEdit={() => panel.startEdit(item)}
                    onType={panel.typeEdit}
                    onSave={() => void panel.saveEdit()}
                    onCancel={panel.closeEdit}
                    onAskDelete={() => panel.askDelete(item.id)}
                    onOpen={panel.openLink}
                  />
                ))}
              </ul>
            )}
          </div>
          <div className="tessaro-panel-chat">{chat}</div>
          {pending && (
            <CollectionDeleteDialog
              item={pending}
              deleting={state.deleting}
              onCancel={panel.dismissDelete}
              onConfirm={() => void panel.confirmDelete()}
            />
          )}
        </>
      )}
    </section>
  );
}
