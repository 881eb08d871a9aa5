// The sidebar: the notes folder as a tree at the left of the window, with its head, the foot
// that opens the personal collection, and the edge that sets its width.
import { useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../documents/editorState";
import { dirName } from "../documents/notePaths";
import { isFolderWindow } from "../documents/windowRegistry";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { followActiveNote, type ActiveNoteMemo } from "./activeNote";
import { finishNaming } from "./namingFinish";
import { reloadTree } from "./folderListing";
import { startRename } from "./namingStart";
import { SidebarFoot, SidebarHead } from "./SidebarChrome";
import { createSidebar, revealRow, select, type SidebarRuntime } from "./sidebarModel";
import { resetWidth, startResize } from "./sidebarResize";
import { TreeBody } from "./TreeBody";
import { runMenuAction } from "./treeCommands";
import type { FirstListing } from "./firstListing";
import { endEntryDrag, startEntryDrag } from "./treeDrag";
import { toggleFolder } from "./treeFolders";
import { changeNotesFolder, closeSidebar } from "./treeLifecycle";
import { TreeMenu } from "./TreeMenu";
import { treeMenuItems } from "./treeMenuItems";
import { openNoteFromTree } from "./treeOpen";
import type { TreeHandlers } from "./TreeView";
import "./Sidebar.css";

/** Properties of `Sidebar`. */
interface SidebarProps {
  /** The documents the sidebar shows and acts on. */
  store: EditorStoreApi;
  /** The width in CSS pixels. */
  width: number;
  /** Called with every new width while the edge is dragged, and on reset. */
  onWidth(width: number): void;
  /** The notes folder's grant and listing asked for as the page started, if any. */
  firstListing?: FirstListing | null;
}

function rowHandlers(sb: SidebarRuntime): TreeHandlers {
  return {
    press(entry, event) {
      // A note's file is read from the press on: the click that follows opens it.
      if (!entry.isDir && event.button === 0) sb.editor.getState().readAhead(entry.path);
    },
    click(entry, event) {
      select(sb, entry.path);
      // The second click of a double-click starts a rename; the first one already opened the note.
      if (!entry.isDir && event.detail < 2) void openNoteFromTree(sb, entry.path);
    },
    caret(entry) {
      select(sb, entry.path);
      toggleFolder(sb, entry.path);
    },
    rename: (entry) => startRename(sb, entry),
    menu(row, event) {
      event.preventDefault();
      event.stopPropagation();
      select(sb, row.path);
      sb.model.setState({ menu: { x: event.clientX, y: event.clientY, entry: row } });
    },
    dragStart: (entry, event) => startEntryDrag(sb, entry, event.dataTransfer),
    dragEnd: () => endEntryDrag(sb),
    finishNaming: (typed, confirmed, byKey) => void finishNaming(sb, typed, confirmed, byKey),
  };
}

function SidebarMenu({ sb }: { sb: SidebarRuntime }) {
  const menu = useStore(sb.model, (s) => s.menu);
  const close = useMemo(() => () => sb.model.setState({ menu: null }), [sb]);
  if (menu === null) return null;
  return (
    <TreeMenu
      x={menu.x}
      y={menu.y}
      items={treeMenuItems(menu.entry, isFolderWindow())}
      onChoose={(action) => runMenuAction(sb, menu.entry, action)}
      onClose={close}
    />
  );
}

/** The sidebar of the window's notes folder. */
export function Sidebar({ store, width, onWidth, firstListing = null }: SidebarProps) {
  const [sb] = useState(() => createSidebar(store, firstListing));
  const handlers = useMemo(() => rowHandlers(sb), [sb]);
  const vaultPath = useStore(store, (s) => s.vaultPath);
  const activePath = useStore(store, (s) => s.activeTab()?.path ?? null);
  const root = useStore(sb.model, (s) => s.root);
  const activeListing = useStore(sb.model, (s) =>
    activePath === null ? undefined : s.listings.get(dirName(activePath)),
  );
  const activeMemo = useRef<ActiveNoteMemo>({ relisted: null, revealed: null });
  const stopResize = useRef<(() => void) | null>(null);

  useEffect(() => {
    sb.alive = true;
    return () => {
      stopResize.current?.();
      closeSidebar(sb);
    };
  }, [sb]);

  useEffect(() => {
    void changeNotesFolder(sb, vaultPath);
  }, [sb, vaultPath]);

  useEffect(() => {
    const reload = (): void => void reloadTree(sb);
    const stops = [onPageEvent(pageEvent.focusReturn, reload), onPageEvent(pageEvent.treeRefresh, reload)];
    return () => {
      for (const stop of stops) stop();
    };
  }, [sb]);

  useEffect(() => {
    const reveal = followActiveNote(sb, activePath, activeMemo.current);
    if (reveal !== null) revealRow(sb, reveal);
  }, [sb, activePath, activeListing, root]);

  return (
    <aside className="sidebar" aria-label="Carpeta de notas" style={{ width }}>
      <SidebarHead sb={sb} />
      <TreeBody sb={sb} handlers={handlers} />
      <SidebarFoot store={store} />
      <div
        className="sidebar-resizer"
        role="separator"
        aria-orientation="vertical"
        aria-label="Ancho de la barra"
        onMouseDown={(event) => {
          if (event.button !== 0) return;
          event.preventDefault();
          stopResize.current?.();
          stopResize.current = startResize(event.clientX, width, onWidth);
        }}
        onDoubleClick={() => resetWidth(onWidth)}
      />
      <SidebarMenu sb={sb} />
    </aside>
  );
}
