import { describe, expect, it } from "vitest";
import { signIn, type AccountSession } from "./accountSession";
import { markdownToBoardDocument } from "./boardDocument";
import { sendNoteToBoard } from "./boardNote";
import { goOffline, requestLines, standin, teacher, useStandin } from "./testing/standin";

useStandin();

async function signedIn(): Promise<AccountSession> {
  const ana = await teacher();
  const { session } = await signIn(ana.email, ana.password);
  await standin.clearRequests();
  return session!;
}

describe("sendNoteToBoard", () => {
  it("adds one row to the teacher's board and answers its id", async () => {
    const session = await signedIn();
    const content =
      "\r\n  # Plan de clase\r\nRepasar **fracciones** con [la guía](https://guias.example/f)\r\n- [x] fotocopias\r\n\n";

    const result = await sendNoteToBoard(session, content);

    const rows = await standin.rows("assistant_notes");
    expect(result).toEqual({ ok: true, message: "Nota enviada al Tablero de Corvela.", noteId: rows[0]?.id });
    const note = content.trim();
    expect(rows).toEqual([
      expect.objectContaining({
        institution_id: session.institutionId,
        teacher_id: session.teacherId,
        title: "Plan de clase",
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
      }),
    ]);
    expect(await requestLines()).toEqual(["POST /rest/v1/assistant_notes"]);
  });

  it("keeps a given title as it is, trimmed", async () => {
    const session = await signedIn();
    await sendNoteToBoard(session, "# Otro título\ntexto", "  Mi nota  ");
    expect((await standin.rows("assistant_notes"))[0]?.title).toBe("Mi nota");
  });

  it.each<[string, (session: AccountSession) => Parameters<typeof sendNoteToBoard>, string]>([
    ["without an account", () => [null, "texto"], "Necesitás iniciar sesión en Corvela."],
    [
      "for an account without an institution",
      (s) => [{ ...s, institutionId: "" }, "texto"],
      "Necesitás iniciar sesión en Corvela.",
    ],
    ["for a note of white space only", (s) => [s, " \n\t\r\n "], "La nota está vacía."],
    ["for a missing note", (s) => [s, undefined], "La nota está vacía."],
  ])("sends nothing %s", async (_case, args, message) => {
    const session = await signedIn();
    expect(await sendNoteToBoard(...args(session))).toEqual({ ok: false, message });
    expect(await requestLines()).toEqual([]);
  });

  it("sends nothing while offline", async () => {
    const session = await signedIn();
    goOffline();
    expect(await sendNoteToBoard(session, "texto")).toEqual({ ok: false, message: "Sin conexión a internet." });
    expect(await requestLines()).toEqual([]);
  });

  it("reports the cloud's refusal of a row that is not the login's own", async () => {
    const session = await signedIn();
    const other = await teacher("beto@escuela.edu");
    const result = await sendNoteToBoard(
      { ...session, teacherId: other.teacherId, institutionId: other.institutionId! },
      "texto",
    );
    expect(result).toEqual({
      ok: false,
      message: 'No se pudo enviar al Tablero: new row violates row-level security policy for table "assistant_notes"',
    });
    expect(await standin.rows("assistant_notes")).toEqual([]);
  });

  // The insert is not repeated: the cloud got it once, or not at all when it was out of reach.
  it.each<[string, () => Promise<unknown>, string, number]>([
    [
      "a failure of the service",
      () => standin.fault({ path: "/rest/v1/assistant_notes", status: 503, body: { message: "en mantenimiento" } }),
      "en mantenimiento",
      1,
    ],
    [
      "a dropped connection",
      () => standin.fault({ path: "/rest/v1/assistant_notes", drop: true }),
      "TypeError: Load failed",
      1,
    ],
    ["the cloud out of reach", () => standin.down(), "TypeError: Load failed", 0],
  ])("reports %s", async (_case, arrange, reason, received) => {
    const session = await signedIn();
    await arrange();
    expect(await sendNoteToBoard(session, "texto")).toEqual({
      ok: false,
      message: `No se pudo enviar al Tablero: ${reason}`,
    });
    await standin.up();
    expect(await standin.rows("assistant_notes")).toEqual([]);
    expect(await requestLines()).toEqual(Array(received).fill("POST /rest/v1/assistant_notes"));
  });
});
