// Sending a note to the user's board: one row of assistant_notes, written with the cloud client's
// current login. Nothing is retried or kept locally; every failure becomes the result's message.
import type { AccountSession } from "./accountRecord";
import { markdownToBoardDocument, type BoardDocument } from "./boardDocument";
import { boardNoteTitle } from "./boardTitle";
import { getCloudClient } from "./cloudClient";
import { offlineText, pageOffline } from "./networkState";

/** The row inserted into assistant_notes. */
interface BoardNoteRow {
  institution_id: string;
  teacher_id: string;
  title: string;
  note: string;
  content_json: BoardDocument;
  editor_mode: "richtext";
  plain_font: "default";
  audio_url: null;
  duration_ms: 0;
  is_task: false;
  is_event: false;
  is_important: false;
  event_date: null;
  folder_id: null;
  sort_order: 0;
}

/** The answer of `sendNoteToBoard`. */
interface BoardResult {
  ok: boolean;
  /** Text for the user. */
  message: string;
  /** The new row's id; only when `ok`. */
  noteId?: string;
}

/** The row for a note's trimmed text. */
function boardNoteRow(session: AccountSession, note: string, title?: string | null): BoardNoteRow {
  return {
    institution_id: session.institutionId,
    teacher_id: session.teacherId,
    title: boardNoteTitle(note, title),
    note,
    content_json: markdownToBoardDocument(note).doc,
    editor_mode: "richtext",
    plain_font: "default",
    audio_url: null,
    duration_ms: 0,
    is_task: false,
    is_event: false,
    is_important: false,
    event_date: null,
    folder_id: null,
    sort_order: 0,
  };
}

/** Sends a note's Markdown to the account's board. Never fails: failures are a result with a message. */
export async function sendNoteToBoard(
  session: AccountSession | null | undefined,
  content: string | null | undefined,
  title?: string | null,
): Promise<BoardResult> {
  if (!session?.teacherId || !session.institutionId)
    return { ok: false, message: "Necesitás iniciar sesión en Corvela." };
  const note = (content ?? "").trim();
  if (note === "") return { ok: false, message: "La nota está vacía." };
  if (pageOffline()) return { ok: false, message: offlineText };
  const row = boardNoteRow(session, note, title);
  try {
    const client = await getCloudClient();
    const { data, error } = await client.from("assistant_notes").insert(row).select("id").single<{ id: string }>();
    if (error) return { ok: false, message: `No se pudo enviar al Tablero: ${error.message}` };
    return { ok: true, message: "Nota enviada al Tablero de Corvela.", noteId: data.id };
  } catch (error) {
    const message = error instanceof Error ? error.message : "";
    return { ok: false, message: message || "Error de conexión al enviar al Tablero." };
  }
}
