// The note editor of a window: the view component that the frame places in its editor host.
import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import type { EditorStoreApi } from "../../documents/editorState";
import { openWithSystem } from "../../documents/noteFiles";
import { notify } from "../../documents/pageNotices";
import { pendingMovesOf } from "../../documents/pendingMoves";
import { onPageEvent, pageEvent } from "../../events/pageEvents";
import { isClipboardCommand } from "../clipboard";
import { listenForFindEvents } from "../find";
import type { MentionRowReader } from "../completions";
import { NoteEditorHost, type MenuCallbacks, type NoteEditorServices, type SlashDialogState } from "./noteEditorHost";
import { SlashDialog } from "./SlashDialog";
import "./NoteEditor.css";

/**
 * Properties of `NoteEditor`: the documents, and where right-clicks go, with their client
 * coordinates.
 */
export interface NoteEditorProps {
  /** Whether the page runs inside the desktop shell: links, images and pasted images reach files only there. */
  inShell: boolean;
  /** The documents whose active note the editor shows. */
  store: EditorStoreApi;
  /** Runs a task in the documents' file work queue, after every task queued before it. */
  enqueueFileWork<T>(task: () => Promise<T>): Promise<T>;
  /** Shift and a right-click. */
  onContextMenu(x: number, y: number): void;
  /** A plain right-click. */
  onQuickMenu(x: number, y: number): void;
  /** Whether to show the ring at the cursor when the window gets the focus back; asked each time. */
  cursorNoticeEnabled(): boolean;
  /** Reads the users of an institution for "@" mentions; without it none are offered. */
  mentionRows?: MentionRowReader;
}

function servicesFor(
  inShell: () => boolean,
  store: EditorStoreApi,
  enqueueFileWork: NoteEditorServices["enqueueFileWork"],
  cursorNoticeEnabled: NoteEditorServices["cursorNoticeEnabled"],
): NoteEditorServices {
  return {
    store,
    pendingMovesOf,
    opener: {
      inShell,
      linkTargetExists: (path) => store.files.linkTargetExists(path),
      openPath: (path) => store.getState().openPath(path),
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
      inShell,
      notify,
    },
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
    onPageEvent(pageEvent.clipboard, (event) => {
      const detail: unknown = event.detail;
      if (isClipboardCommand(detail)) void host.clipboard(detail);
    }),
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
  const latest = useRef<NoteEditorProps>(props);
  latest.current = props;
  const activeTabId = useStore(store, (state) => state.activeTabId);
  const [slash, setSlash] = useState<SlashDialogState | null>(null);

  useEffect(() => {
    const mentionRows = async (institutionId: string) => latest.current.mentionRows?.(institutionId) ?? null;
    const services = {
      ...servicesFor(
        () => latest.current.inShell,
        store,
        (task) => latest.current.enqueueFileWork(task),
        () => latest.current.cursorNoticeEnabled(),
      ),
      mentionRows,
    };
    const created = new NoteEditorHost(element.current!, services, (): MenuCallbacks => latest.current);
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
  }, [store]);

  useEffect(() => {
    host.current?.show(activeTabId);
    return () => host.current?.leave();
  }, [store, activeTabId]);

  return (
    <>
      <div className="cm-host" ref={element} />
      {slash && host.current && <SlashDialog host={host.current} store={store} slash={slash} />}
    </>
  );
}
