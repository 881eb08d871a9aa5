// The slash dialog of the note editor: the `SlashModal` of the open command, drawn over the page,
// with the notes it offers listed while it is open and the host's handlers behind its buttons.
import { useEffect, useState } from "react";
import { createPortal } from "react-dom";
import type { EditorStoreApi } from "../documents/editorState";
import type { NoteEditorHost, SlashDialogState } from "./noteEditorHost";
import { SlashModal } from "./SlashModal";
import { listSlashNotes } from "./slashNoteList";

/** Properties of `SlashDialog`. */
export interface SlashDialogProps {
  host: NoteEditorHost;
  store: EditorStoreApi;
  slash: SlashDialogState;
}

/** The open slash command's dialog. */
export function SlashDialog({ host, store, slash }: SlashDialogProps) {
  const [notes, setNotes] = useState<string[]>([]);
  const [loading, setLoading] = useState(false);

  useEffect(() => {
    if (slash.mode !== "note") return;
    let open = true;
    const { vaultPath } = store.getState();
    const notePath = store.getState().activeTab()?.path ?? null;
    setLoading(true);
    listSlashNotes(store.files, vaultPath, notePath)
      .catch(() => [])
      .then((found) => {
        // A list that arrives after the dialog closed is dropped.
        if (!open) return;
        setNotes(found);
        setLoading(false);
      });
    return () => {
      open = false;
    };
  }, [slash.mode, slash.tabId, store]);

  return createPortal(
    <SlashModal
      mode={slash.mode}
      notes={notes}
      notesLoading={loading}
      rootPath={store.getState().vaultPath}
      onAttach={(files) => host.attachFromSlash(files)}
      onLinkNote={(path) => host.linkNoteFromSlash(path)}
      pickNoteFile={() => store.files.pickNoteFile()}
      onClose={() => host.closeSlashCommand()}
    />,
    document.body,
  );
}
