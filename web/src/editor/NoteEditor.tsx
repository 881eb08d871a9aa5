// The note editor of a window: the view component that the frame places in its editor host.
import { useEffect, useRef, useState } from "react";
import { editorStore, enqueueFileWork, useEditorStore } from "../documents/editorStore";
import { linkTargetExists, openWithSystem } from "../documents/noteFiles";
import { notify } from "../documents/pageNotices";
import { pendingMovesOf } from "../documents/pendingMoves";
import { inDesktopShell } from "../shell/desktopShell";
import { clipboardEvent, isClipboardCommand } from "./clipboardMenu";
import { cursorNoticeEnabled } from "./cursorNotice";
import { listenForFindEvents } from "./findEvents";
import type { MentionRowReader } from "./mentionCompletions";
import { NoteEditorHost, type MenuCallbacks, type NoteEditorServices, type SlashDialogState } from "./noteEditorHost";
import { SlashDialog } from "./SlashDialog";
import "./NoteEditor.css";

/// Properties of `NoteEditor`: where right-clicks go, with their client coordinates.
export interface NoteEditorProps {
  /// Shift and a right-click.
  onContextMenu(x: number, y: number): void;
  /// A plain right-click.
  onQuickMenu(x: number, y: number): void;
  /// Reads the users of an institution for "@" mentions; without it none are offered.
  mentionRows?: MentionRowReader;
}

const services: NoteEditorServices = {
  store: editorStore,
  pendingMovesOf,
  opener: {
    inDesktopShell,
    linkTargetExists,
    openPath: (path) => editorStore.getState().openPath(path),
    openWithSystem,
    notify,
  },
  cursorNoticeEnabled,
  enqueueFileWork,
  clipboard: {
    execCommand: (command) => {
      try {
        return document.execCommand(command);
      } catch {
        return false;
      }
    },
    clipboard: typeof navigator === "undefined" ? undefined : navigator.clipboard,
    inDesktopShell,
    notify,
  },
};

/// Page events that the editor answers, window-wide.
function listenForPageEvents(host: NoteEditorHost): () => void {
  const handlers: Record<string, (event: Event) => void> = {
    "editor-insert": (event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (typeof detail === "string") host.insert(detail);
    },
    "editor-insert-checkbox": () => host.insertCheckbox(),
    "editor-insert-pill": () => host.insertPill(),
    "editor-focus": () => host.focus(),
    [clipboardEvent]: (event) => {
      const detail = (event as CustomEvent<unknown>).detail;
      if (isClipboardCommand(detail)) void host.clipboard(detail);
    },
    "editor-focus-return": () => host.focusReturn(),
    "editor-appearance-changed": () => host.appearanceChanged(),
  };
  for (const [name, handler] of Object.entries(handlers)) window.addEventListener(name, handler);
  return () => {
    for (const [name, handler] of Object.entries(handlers)) window.removeEventListener(name, handler);
  };
}

/// Edits the active note of the window's store.
export function NoteEditor(props: NoteEditorProps) {
  const element = useRef<HTMLDivElement>(null);
  const host = useRef<NoteEditorHost | null>(null);
  const latest = useRef<NoteEditorProps>(props);
  latest.current = props;
  const activeTabId = useEditorStore((state) => state.activeTabId);
  const [slash, setSlash] = useState<SlashDialogState | null>(null);

  useEffect(() => {
    const mentionRows = async (institutionId: string) => latest.current.mentionRows?.(institutionId) ?? null;
    const created = new NoteEditorHost(element.current!, { ...services, mentionRows }, (): MenuCallbacks => latest.current);
    created.onSlashChange(setSlash);
    host.current = created;
    const stop = listenForPageEvents(created);
    const stopFind = listenForFindEvents(element.current!, () => created.view);
    return () => {
      stop();
      stopFind();
      created.destroy();
      host.current = null;
    };
  }, []);

  useEffect(() => {
    host.current?.show(activeTabId);
    return () => host.current?.leave();
  }, [activeTabId]);

  return (
    <>
      <div className="cm-host" ref={element} />
      {slash && host.current && <SlashDialog host={host.current} store={editorStore} slash={slash} />}
    </>
  );
}
