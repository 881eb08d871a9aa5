// The application frame of an editor window: it hosts the window's views and shows its toasts.
import { useContext, useEffect, useRef } from "react";
import { useStore } from "zustand";
import { NoteEditor } from "../editor/NoteEditor";
import { inDesktopShell } from "./desktopShell";
import { mountFrame } from "./frameMount";
import { FrameServicesContext } from "./frameServices";
import { useToast } from "./frameToast";
import "./AppShell.css";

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

// The radial and quick menus are not part of the frame yet; a right-click opens nothing.
const noMenu = (): void => {};

/** The frame. The note editor mounts itself into the element of class `editor-host`. */
export function AppShell() {
  const services = useContext(FrameServicesContext);
  const { toast, showToast } = useToast();
  const editorHost = useRef<HTMLDivElement>(null);
  const sidebarOpen = useStore(services.store, (state) => state.sidebarOpen);
  const tessaroOpen = useStore(services.store, (state) => state.tessaroOpen);
  const panelShown = inDesktopShell() && sidebarOpen && tessaroOpen;

  useEffect(() => {
    if (editorHost.current) setEditorInert(editorHost.current, panelShown);
  }, [panelShown]);

  useEffect(() => mountFrame(services, showToast), [services, showToast]);

  return (
    <div className="app">
      <div className="editor-host" ref={editorHost}>
        <NoteEditor onContextMenu={noMenu} onQuickMenu={noMenu} />
      </div>
      {toast && (
        <div key={toast.serial} className={`toast ${toast.kind}`}>
          {toast.message}
        </div>
      )}
    </div>
  );
}
