// Note actions of the frame, run on the note that is active when they run.
import type { AccountSession, EditorStoreApi } from "../documents/editorState";
import { dirName, stripNoteExtension } from "../documents/notePaths";
import { copyText, type ClipboardTarget } from "./frameClipboard";
import type { ShowToast } from "./frameToast";

/** What sending to the board answers (see `sendNoteToBoard`). */
export interface BoardAnswer {
  ok: boolean;
  message: string;
}

/** What the note actions act on and report to. */
export interface NoteActionPorts {
  store: EditorStoreApi;
  showToast: ShowToast;
  clipboard(): ClipboardTarget;
  /** Opens the sign-in dialog; `then` runs after a successful sign-in, and never when it is closed. */
  requestSignIn(then: () => void): void;
  sendNoteToBoard(session: AccountSession, content: string, title?: string): Promise<BoardAnswer>;
}

/** The toast of a copy that reached the clipboard. */
const copiedText = "Copiado al portapapeles.";
/** The error toast of a copy that did not. */
const copyFailedText = "No se pudo copiar.";
/** The error toast of a blank note sent to the board. */
const emptyNoteText = "La nota está vacía.";
/** The toast while a note goes to the board. */
const sendingText = "Enviando al Tablero…";
/** The toast of a note saved under another name or place. */
const savedCopyText = "Copia guardada.";

/** Saves the active note, through the save dialog when it has nowhere to go; nothing without one. */
export async function saveActiveNote(store: EditorStoreApi): Promise<void> {
  const { activeTabId, saveTab } = store.getState();
  if (activeTabId === null) return;
  await saveTab(activeTabId, { ask: true });
}

/** Saves the active note under another name or place; says so when it was saved. */
export async function saveActiveNoteAs(ports: Pick<NoteActionPorts, "store" | "showToast">): Promise<void> {
  const { activeTabId, saveTabAs } = ports.store.getState();
  if (activeTabId === null) return;
  if (await saveTabAs(activeTabId)) ports.showToast(savedCopyText);
}

/** Copies the whole text of the active note (an empty text without one). */
export async function copyActiveNote(ports: Pick<NoteActionPorts, "store" | "showToast" | "clipboard">): Promise<void> {
  const text = ports.store.getState().activeTab()?.content ?? "";
  if (await copyText(text, ports.clipboard())) ports.showToast(copiedText);
  else ports.showToast(copyFailedText, "err");
}

/** Opens a new note with the active note's text, beside it when it has a place. */
export async function duplicateActiveNote(store: EditorStoreApi): Promise<void> {
  const state = store.getState();
  const note = state.activeTab();
  if (!note) return;
  const folder = note.path === null ? undefined : dirName(note.path);
  await state.newNote(note.content, `Copia de ${stripNoteExtension(note.title)}`, folder);
}

/**
 * Sends the active note to the account's board. A blank note is refused first; without an
 * account the sign-in comes first, and the note is sent when it succeeds. A saved note gives its
 * name as the title; an unsaved one lets the board choose.
 */
export async function sendActiveNoteToBoard(ports: NoteActionPorts): Promise<void> {
  const state = ports.store.getState();
  const note = state.activeTab();
  if (!note) return;
  if (note.content.trim() === "") {
    ports.showToast(emptyNoteText, "err");
    return;
  }
  if (state.session === null) {
    ports.requestSignIn(() => void sendActiveNoteToBoard(ports));
    return;
  }
  const title = note.path === null ? undefined : stripNoteExtension(note.title);
  ports.showToast(sendingText);
  const answer = await ports.sendNoteToBoard(state.session, note.content, title);
  ports.showToast(answer.message, answer.ok ? "ok" : "err");
}
