// The window's own title band: the drag region and identity, the file actions, the active note's
// save status, search, the AI connector and the account in the title row; the sidebar toggle,
// the note's title, the insert buttons and the appearance controls in the row below.
import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { useStore } from "zustand";
import { showBidiControls } from "../documents/bidiControls";
import type { AccountSession, EditorStoreApi } from "../documents/editorState";
import { stripNoteExtension } from "../documents/notePaths";
import { chooseNotesFolder } from "../documents/notesFolderChoice";
import { editorIconUrl, logoUrl } from "../documents/productImages";
import { saveStatus } from "./saveStatus";
import { boundFolder } from "../documents/windowRegistry";
import { emitPageEvent, pageEvent } from "../events/pageEvents";
import { accountInitial, accountLabel, accountMenuLine } from "./accountLabels";
import { saveStatusTexts } from "./saveStatusTexts";
import { sidebarShortcutLabel } from "./sidebarShortcutLabel";
import { openFileFromTopBar } from "./topbarActions";
import { CheckboxIcon, FileIcon, FolderIcon, PillIcon, SearchIcon, SidebarIcon } from "./topbarIcons";
import { dragWindowFrom } from "./windowDrag";
import { windowIdentity } from "./windowIdentity";
import "./TopBar.css";

/** Properties of `TopBar`. */
interface TopBarProps {
  /** Whether the page runs inside the desktop shell: the save status, the sidebar toggle and the window drag need it. */
  inShell: boolean;
  /** The documents the bar reads and acts on. */
  store: EditorStoreApi;
  /** Asks the frame to open the sign-in dialog. */
  onLogin(): void;
  /** Forgets the account on this computer; called after the bar cleared the store's session. */
  onSignOut(): void;
  /** The AI connector, which the frame hands the bar to show in its title row. */
  aiConnector: ReactNode;
  /** The appearance controls, which the frame hands the bar to show after the insert buttons. */
  appearanceControls: ReactNode;
}

// A press that would move the focus out of the editor is stopped: the buttons act on the note
// being written.
function keepFocus(event: MouseEvent): void {
  event.preventDefault();
}

function SaveStatusLabel({ store }: { store: EditorStoreApi }) {
  const status = useStore(store, (state) => saveStatus(state.activeTab(), state.vaultPath));
  if (status === undefined) return null;
  const { text, tooltip } = saveStatusTexts[status];
  const failed = status === "failed";
  return (
    <span
      className={`topbar-save-status${failed ? " failed" : ""}`}
      title={tooltip}
      role={failed ? "alert" : undefined}
      aria-live={failed ? "assertive" : "off"}
    >
      {text}
    </span>
  );
}

function AccountControl(props: {
  session: AccountSession | null;
  menuOpen: boolean;
  onToggleMenu(): void;
  onSignOut(): void;
  onLogin(): void;
}) {
  const { session, menuOpen } = props;
  if (session === null) {
    return (
      <button type="button" className="topbar-login" onClick={props.onLogin}>
        <img className="topbar-login-mark" src={logoUrl} alt="" width={15} height={15} />
        <span>Iniciar sesión</span>
      </button>
    );
  }
  return (
    <div className="topbar-account">
      <button
        type="button"
        className={`topbar-user${menuOpen ? " active" : ""}`}
        title={session.email || undefined}
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        onClick={props.onToggleMenu}
      >
        <span className="topbar-avatar" aria-hidden="true">
          {accountInitial(session)}
        </span>
        <span className="topbar-user-name">{accountLabel(session)}</span>
      </button>
      {menuOpen && (
        <div className="topbar-account-menu" role="menu">
          <div className="topbar-account-line">{accountMenuLine(session)}</div>
          <div className="topbar-menu-separator" role="separator" />
          <button type="button" role="menuitem" className="topbar-menu-item" onClick={props.onSignOut}>
            Cerrar sesión de Corvela
          </button>
        </div>
      )}
    </div>
  );
}

/** The top bar of an editor window. */
export function TopBar({ inShell, store, onLogin, onSignOut, aiConnector, appearanceControls }: TopBarProps) {
  const sidebarOpen = useStore(store, (state) => state.sidebarOpen);
  const session = useStore(store, (state) => state.session);
  // The path and title alone, not the tab: the tab's record changes with every edit and save.
  const activePath = useStore(store, (state) => state.activeTab()?.path ?? null);
  const activeTitle = useStore(store, (state) => state.activeTab()?.title ?? null);
  const [menuOpen, setMenuOpen] = useState(false);
  const bar = useRef<HTMLElement>(null);
  const folder = boundFolder();
  const identity = windowIdentity(folder);

  // A press anywhere outside the bar closes the account menu.
  useEffect(() => {
    if (!menuOpen) return;
    const pressed = (event: globalThis.MouseEvent): void => {
      if (!(event.target instanceof Node) || !bar.current?.contains(event.target)) setMenuOpen(false);
    };
    document.addEventListener("mousedown", pressed);
    return () => document.removeEventListener("mousedown", pressed);
  }, [menuOpen]);

  const signOut = (): void => {
    setMenuOpen(false);
    store.getState().setSession(null);
    onSignOut();
  };

  const shortcut = sidebarShortcutLabel();
  const toggleName = sidebarOpen ? "Ocultar la barra" : "Mostrar la barra";

  return (
    <header className="topbar" ref={bar} onMouseLeave={() => setMenuOpen(false)}>
      <div className="topbar-title-row" onMouseDown={inShell ? dragWindowFrom : undefined}>
        <div className={`topbar-identity${identity.folder ? " folder" : ""}`} title={identity.tooltip}>
          {identity.folder ? <FolderIcon /> : <img className="topbar-app-icon" src={editorIconUrl} alt="" />}
          <span className="topbar-identity-text">{identity.text}</span>
        </div>
        <div className="topbar-spacer" />
        <div className="topbar-controls">
          <button
            type="button"
            className="topbar-button"
            title="Abrir archivo… (⌘O)"
            aria-label="Abrir archivo…"
            onClick={() => void openFileFromTopBar(store)}
          >
            <FileIcon />
          </button>
          {folder === null && (
            <button
              type="button"
              className="topbar-button"
              title="Abrir carpeta…"
              aria-label="Abrir carpeta…"
              onClick={() => void chooseNotesFolder(store, "other")}
            >
              <FolderIcon />
            </button>
          )}
          {inShell && <SaveStatusLabel store={store} />}
          <button
            type="button"
            className="topbar-button"
            title="Buscar (⌘F)"
            aria-label="Buscar"
            onMouseDown={keepFocus}
            onClick={() => emitPageEvent(pageEvent.findOpen)}
          >
            <SearchIcon />
          </button>
          {aiConnector}
          <div className="topbar-separator" aria-hidden="true" />
          <AccountControl
            session={session}
            menuOpen={menuOpen}
            onToggleMenu={() => setMenuOpen((open) => !open)}
            onSignOut={signOut}
            onLogin={onLogin}
          />
        </div>
      </div>
      <div className="topbar-tabs-row">
        {inShell && (
          <button
            type="button"
            className={`topbar-button topbar-sidebar-toggle${sidebarOpen ? " active" : ""}`}
            title={`${toggleName} (${shortcut})`}
            aria-label={toggleName}
            aria-pressed={sidebarOpen}
            onClick={() => store.getState().toggleSidebar()}
          >
            <SidebarIcon />
          </button>
        )}
        <div className="topbar-note-title" title={activePath !== null ? showBidiControls(activePath) : undefined}>
          {activeTitle !== null ? showBidiControls(stripNoteExtension(activeTitle)) : ""}
        </div>
        <div className="topbar-editor-actions">
          <button
            type="button"
            className="topbar-button"
            title="Insertar casilla"
            aria-label="Insertar casilla"
            onMouseDown={keepFocus}
            onClick={() => emitPageEvent(pageEvent.insertCheckbox)}
          >
            <CheckboxIcon />
          </button>
          <button
            type="button"
            className="topbar-button"
            title="Insertar píldora"
            aria-label="Insertar píldora"
            onMouseDown={keepFocus}
            onClick={() => emitPageEvent(pageEvent.insertPill)}
          >
            <PillIcon />
          </button>
          {appearanceControls}
        </div>
      </div>
    </header>
  );
}
