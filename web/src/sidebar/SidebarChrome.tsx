// The sidebar's head (its title and the new-entry and change-folder buttons) and its foot (the
// button of the personal collection panel).
import type { ReactNode } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../documents/editorState";
import { baseName } from "../documents/notePaths";
import { isFolderWindow } from "../documents/windowRegistry";
import { chooseNotesFolder } from "../documents/notesFolderChoice";
import { collectionIcon } from "../widgets/collectionIcon";
import { collectionName } from "../widgets/collectionName";
import { newEntryFolder, startNewFolder, startNewNote } from "./namingStart";
import { ChangeFolderIcon, NewFolderIcon, NewNoteIcon } from "./sidebarIcons";
import type { SidebarRuntime } from "./sidebarModel";
import { selectedRow } from "./treeCommands";

function HeadButton({ label, onClick, children }: { label: string; onClick(): void; children: ReactNode }) {
  return (
    <button type="button" className="sidebar-button" aria-label={label} title={label} onClick={onClick}>
      {children}
    </button>
  );
}

/** The head: the notes folder's name and the buttons that make entries or change the folder. */
export function SidebarHead({ sb }: { sb: SidebarRuntime }) {
  const root = useStore(sb.model, (s) => s.root);
  const error = useStore(sb.model, (s) => s.error);
  const target = (): string => newEntryFolder(selectedRow(sb), root!);
  return (
    <div className="sidebar-head">
      <span className="sidebar-title" title={root ?? undefined}>
        {root === null ? "Notas" : baseName(root) || root}
      </span>
      {root !== null && error === null && (
        <>
          <HeadButton label="Nueva nota" onClick={() => void startNewNote(sb, target())}>
            <NewNoteIcon />
          </HeadButton>
          <HeadButton label="Nueva carpeta" onClick={() => void startNewFolder(sb, target())}>
            <NewFolderIcon />
          </HeadButton>
        </>
      )}
      {!isFolderWindow() && (
        <HeadButton label="Cambiar de carpeta" onClick={() => void chooseNotesFolder(sb.editor, "other")}>
          <ChangeFolderIcon />
        </HeadButton>
      )}
    </div>
  );
}

/** The foot: opens and closes the personal collection panel, which the frame shows over the editor. */
export function SidebarFoot({ store }: { store: EditorStoreApi }) {
  const open = useStore(store, (s) => s.tessaroOpen);
  return (
    <div className="sidebar-foot">
      <button
        type="button"
        className={open ? "sidebar-tessaro active" : "sidebar-tessaro"}
        aria-pressed={open}
        title={`${collectionName}: tus notas y enlaces de Corvela`}
        onClick={() => store.getState().setTessaroOpen(!store.getState().tessaroOpen)}
      >
        {collectionIcon}
        <span>{collectionName}</span>
      </button>
    </div>
  );
}
