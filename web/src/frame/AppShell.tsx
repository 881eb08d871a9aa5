// The application frame of an editor window: it hosts the window's views and shows its toasts.
import { useContext, useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import { showBidiControls } from "../documents/bidiControls";
import { folderChoice } from "../documents/notesFolderChoice";
import { FolderWelcome } from "../sidebar/FolderWelcome";
import { Sidebar } from "../sidebar/Sidebar";
// The connector before the top bar: its stylesheet keeps its place ahead of the bar's.
import { AiConnector } from "../assistants/AiConnector";
import { outsideShellAiCommands, shellAiCommands } from "../assistants/aiCommands";
// The collection panel loads when first shown; its stylesheets keep their place in the page's own.
import "../assistants/CollectionDeleteDialog.css";
import "../assistants/CollectionItemEditor.css";
import "../assistants/CollectionItemCard.css";
import "../assistants/TessaroChat.css";
import "../assistants/TessaroPanel.css";
import { getCloudClient } from "../cloud/cloudClient";
import { TopBar } from "../topbar/TopBar";
// The appearance controls after the top bar, whose stylesheet they then follow.
import { AppearanceControls } from "../appearance/AppearanceControls";
import { cursorNoticeEnabled } from "../appearance/cursorNotice";
import { isFolderWindow } from "../documents/windowRegistry";
// The stylesheets of views whose code loads later are the page's own, in their place in the cascade.
import "../editor/find/FindBar.css";
import "../editor/links/linkEditorDialog.css";
import "../editor/completions/SlashModal.css";
import "../editor/view/NoteEditor.css";
import { useFindBar } from "./frameFind";
import { FindBar, NoteEditor, TessaroPanel } from "./frameViews";
import { mountFrame } from "./frameMount";
import { useFrameOverlays } from "./frameOverlays";
import { useSidebarLayout } from "./frameSidebar";
import { FrameServicesContext } from "./frameServices";
import { useToast } from "./frameToast";
import { useBackdropBlur } from "../widgets/backdropBlur";
import "./AppShell.css";

// The editor's code is the largest part of the page: it loads beside the frame's first drawing.
void NoteEditor.load();

/**
 * Keeps the editor out of reach while the collection panel covers it; a focus inside it is
 * taken away, so typing cannot reach a note the user no longer sees.
 */
function setEditorInert(host: HTMLElement, inert: boolean): void {
  if (!inert) {
    host.removeAttribute("inert");
    return;
  }
  host.setAttribute("inert", "");
  const focused = document.activeElement;
  if (focused instanceof HTMLElement && host.contains(focused)) focused.blur();
}

/** The first-run folder question: asked only in the shell's main window, until it has been answered. */
function folderQuestionPending(inShell: boolean): boolean {
  return inShell && !isFolderWindow() && folderChoice() === null;
}

/** The frame. The note editor mounts itself into the element of class `editor-host`. */
export function AppShell() {
  const services = useContext(FrameServicesContext);
  const { toast, showToast } = useToast();
  useBackdropBlur(toast !== null);
  const editorHost = useRef<HTMLDivElement>(null);
  const sidebarOpen = useStore(services.store, (state) => state.sidebarOpen);
  const tessaroOpen = useStore(services.store, (state) => state.tessaroOpen);
  const sidebarVisible = services.inShell && sidebarOpen;
  const panelShown = sidebarVisible && tessaroOpen;
  const sidebar = useSidebarLayout(sidebarVisible);
  const find = useFindBar();
  const overlays = useFrameOverlays(services, showToast);
  // Decided once at mount: answering the question hides it for good.
  const [askFolder, setAskFolder] = useState(() => folderQuestionPending(services.inShell));

  useEffect(() => {
    if (editorHost.current) setEditorInert(editorHost.current, panelShown);
  }, [panelShown]);

  useEffect(() => mountFrame(services, showToast), [services, showToast]);

  return (
    <div className="app">
      <div className="editor-host" ref={editorHost}>
        <NoteEditor
          inShell={services.inShell}
          store={services.store}
          enqueueFileWork={services.enqueueFileWork}
          onContextMenu={overlays.openRadialMenu}
          onQuickMenu={overlays.openQuickMenu}
          mentionRows={services.mentionRows}
          cursorNoticeEnabled={cursorNoticeEnabled}
        />
      </div>
      {panelShown && <TessaroPanel store={services.store} onLogin={overlays.openSignIn} cloud={getCloudClient} />}
      {sidebarVisible && (
        <Sidebar
          store={services.store}
          width={sidebar.width}
          onWidth={sidebar.setWidth}
          firstListing={services.firstListing}
        />
      )}
      <TopBar
        inShell={services.inShell}
        store={services.store}
        onLogin={overlays.openSignIn}
        onSignOut={() => void services.signOutAccount()}
        aiConnector={<AiConnector commands={services.inShell ? shellAiCommands : outsideShellAiCommands} />}
        appearanceControls={<AppearanceControls inShell={services.inShell} />}
      />
      {askFolder && <FolderWelcome store={services.store} onDone={() => setAskFolder(false)} />}
      {find.open && <FindBar openRequest={find.request} onClose={find.close} />}
      {overlays.overlays}
      {toast && (
        <div key={toast.serial} className={`toast ${toast.kind}`}>
          {showBidiControls(toast.message)}
        </div>
      )}
    </div>
  );
}
