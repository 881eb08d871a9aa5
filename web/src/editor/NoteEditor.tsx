// The note editor of a window: the view component that the frame places in its editor host.
import { useEffect, useRef } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../documents/editorState";
import { linkTargetExists, openWithSystem } from "../documents/noteFiles";
import { notify } from "../documents/pageNotices";
import { pendingMovesOf } from "../documents/pendingMoves";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { inDesktopShell } from "../shell/desktopShell";
import { cursorNoticeEnabled } from "./cursorNotice";
import { listenForFindEvents } from "./findEvents";
import { NoteEditorHost, type MenuCallbacks, type NoteEditorServices } from "./noteEditorHost";
import "./NoteEditor.css";

/**
 * Properties of `NoteEditor`: the documents, and where right-clicks go, with their client
 * coordinates.
 */
export interface NoteEditorProps {
  /** The documents whose active note the editor shows. */
  store: EditorStoreApi;
  /** Shift and a right-click. */
  onContextMenu(x: number, y: number): void;
  /** A plain right-click. */
  onQuickMenu(x: number, y: number): void;
}

function servicesFor(store: EditorStoreApi): NoteEditorServices {
  return {
    store,
    pendingMovesOf,
    opener: {
      inDesktopShell,
      linkTargetExists,
      openPath: (path) => store.getState().openPath(path),
      openWithSystem,
      notify,
    },
    cursorNoticeEnabled,
  };
}

/** Page events that the editor answers, window-wide. */
function listenForPageEvents(host: NoteEditorHost): () => void {
  const stops = [
    onPageEvent(pageEvent.insertText, (event) => {
      // Anything on the page can raise a window event: only a text is inserted.
      const detail: unknown = event.detail;
      if (typeof detail === "string") host.insert(detail);
    }),
    onPageEvent(pageEvent.insertCheckbox, () => host.insertCheckbox()),
    onPageEvent(pageEvent.insertPill, () => host.insertPill()),
    onPageEvent(pageEvent.editorFocus, () => host.focus()),
    onPageEvent(pageEvent.focusReturn, () => host.focusReturn()),
    onPageEvent(pageEvent.appearanceChanged, () => host.appearanceChanged()),
  ];
  return () => {
    for (const stop of stops) stop();
  };
}

/** Edits the active note of the store. */
export function NoteEditor(props: NoteEditorProps) {
  const { store } = props;
  const element = useRef<HTMLDivElement>(null);
  const host = useRef<NoteEditorHost | null>(null);
  const menus = useRef<MenuCallbacks>(props);
  menus.current = props;
  const activeTabId = useStore(store, (state) => state.activeTabId);

  useEffect(() => {
    const created = new NoteEditorHost(element.current!, servicesFor(store), () => menus.current);
    host.current = created;
    const stop = listenForPageEvents(created);
    const stopFind = listenForFindEvents(element.current!, () => created.view);
    return () => {
      stop();
      stopFind();
      created.destroy();
      host.current = null;
    };
  }, [store]);

  useEffect(() => {
    host.current?.show(activeTabId);
    return () => host.current?.leave();
  }, [store, activeTabId]);

  return <div className="cm-host" ref={element} />;
}
