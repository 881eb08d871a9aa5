import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { onPageEvent, pageEvent } from "../../events/pageEvents";
import { signIn, type AccountSession } from "../accountSession";
import { sha256Hex } from "../mirror/diskAdapter";
import type { RemoteEntry } from "../mirror/mirrorEntries";
import { requestLines, standin, teacher, useStandin } from "../testing/standin";
import type { CloudFilesClient } from "./cloudFilesClient";
import { filesRemoteForSession, ignoredCloudEntryNotice, pageCloudTables } from "./sessionRemote";

useStandin();

const signal = new AbortController().signal;
const bytes = (text: string) => new TextEncoder().encode(text);
const textOf = (data: Uint8Array) => new TextDecoder().decode(data);
const digest = (text: string): Promise<string> => sha256Hex(bytes(text));
const failsWith = (code: string, status = 0) => expect.objectContaining({ name: "CorvelaFilesError", code, status });

// The account the store holds: the clients below read it on every call.
let current: AccountSession | null = null;
let notices: string[] = [];
let stopNotices: () => void = () => undefined;

beforeEach(() => {
  current = null;
  notices = [];
  stopNotices = onPageEvent(pageEvent.notice, (event) => {
    const detail = event.detail;
    notices.push(typeof detail === "string" ? detail : detail.message);
  });
});

afterEach(() => stopNotices());

/** A files client for the account, as the frame makes it for the mirror. */
function clientFor(session: AccountSession): CloudFilesClient {
  return filesRemoteForSession({ currentSession: () => current, getCloudClient: pageCloudTables })(session);
}

async function signedIn(email = "ana@escuela.edu", profile: Record<string, unknown> = {}) {
  const account = await teacher(email, profile);
  const { session } = await signIn(account.email, account.password);
  current = session!;
  await standin.clearRequests();
  return { ...account, session: session! };
}

async function folderRows() {
  return (await standin.rows("rq_folders")).map((row) => ({ id: row.id, name: row.name, parent: row.parent_id }));
}

const byPath = (entries: RemoteEntry[]) => Object.fromEntries(entries.map((entry) => [entry.path, entry]));

describe("the files client against the cloud's files API and tables", () => {
  it("makes the notes root under its earlier name at the first upload and gives it its current name", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);

    const uploaded = await client.upload("Clases/plan.md", bytes("# Plan"), 1, signal);

    const folders = await folderRows();
    const root = folders.find((folder) => folder.parent === null);
    expect(root?.name).toBe("Corvela-Tessaro");
    expect(folders).toEqual(expect.arrayContaining([{ id: expect.any(String), name: "Clases", parent: root?.id }]));
    expect(await requestLines()).toEqual([
      "GET /rest/v1/rq_folders",
      // Read again right before the root is made, in case another computer made it meanwhile.
      "GET /rest/v1/rq_folders",
      "POST /workspace/archivos/carpetas",
      `PATCH /workspace/archivos/carpetas/${root?.id as string}/raiz-de-notas`,
      "POST /workspace/archivos/carpetas",
      "POST /workspace/archivos",
    ]);
    const [row] = await standin.rows("rq_files");
    expect(uploaded).toEqual({
      id: row?.id,
      path: "Clases/plan.md",
      kind: "file",
      mtime: Date.parse(String(row?.updated_at)),
      version: await digest("# Plan"),
    });
    expect(row).toEqual(
      expect.objectContaining({
        name: "plan.md",
        created_by: session.teacherId,
        category: "personal",
        sha256: await digest("# Plan"),
      }),
    );
  });

  it("lists on another client of the account what the first one wrote, with the same ids, versions and times", async () => {
    const { session } = await signedIn();
    const writer = clientFor(session);
    const note = await writer.upload("Clases/Unidad 1/plan.md", bytes("uno"), 1, signal);
    const image = await writer.upload(
      "Clases/Unidad 1/plan_files/foto.png",
      new Uint8Array([137, 80, 78, 71]),
      1,
      signal,
    );

    const listed = byPath(await clientFor(session).list(signal));

    expect(Object.keys(listed).sort()).toEqual([
      "Clases",
      "Clases/Unidad 1",
      "Clases/Unidad 1/plan.md",
      "Clases/Unidad 1/plan_files",
      "Clases/Unidad 1/plan_files/foto.png",
    ]);
    expect(listed["Clases/Unidad 1/plan.md"]).toEqual(note);
    expect(listed["Clases/Unidad 1/plan_files/foto.png"]).toEqual(image);
    expect(listed["Clases"]).toEqual(expect.objectContaining({ kind: "folder", mtime: 0, version: "" }));
  });

  it("takes a root left under the earlier name and renames it once, not again at the next listing", async () => {
    const { session } = await signedIn();
    const legacy = await standin.addFolder({
      userId: session.teacherId,
      institutionId: session.institutionId,
      name: "Corvela-Sorvane",
    });
    await standin.addFile({
      createdBy: session.teacherId,
      institutionId: session.institutionId,
      folderId: legacy,
      name: "viejo.md",
      content: "hola",
    });
    const client = clientFor(session);

    expect((await client.list(signal)).map((entry) => entry.path)).toEqual(["viejo.md"]);
    expect((await client.list(signal)).map((entry) => entry.path)).toEqual(["viejo.md"]);

    expect((await folderRows()).find((folder) => folder.id === legacy)?.name).toBe("Corvela-Tessaro");
    expect((await requestLines()).filter((line) => line.startsWith("PATCH"))).toEqual([
      `PATCH /workspace/archivos/carpetas/${legacy}/raiz-de-notas`,
    ]);
  });

  it("answers no entries and sends no write while the account has no notes root", async () => {
    const { session } = await signedIn();
    expect(await clientFor(session).list(signal)).toEqual([]);
    expect((await requestLines()).filter((line) => !line.startsWith("GET"))).toEqual([]);
  });

  it("replaces in place when its base is current, and writes over no version another computer put in between", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    const first = await client.upload("plan.md", bytes("uno"), 1, signal);

    const second = await client.replace(first, bytes("dos"), 2, signal);
    expect(second).toEqual({
      id: first.id,
      path: "plan.md",
      kind: "file",
      mtime: expect.any(Number),
      version: await digest("dos"),
      conflict: false,
    });
    expect(second.mtime).toBeGreaterThan(first.mtime);

    // Another computer listed "uno" before the replacement above and replaces it now.
    await standin.clearRequests();
    await expect(clientFor(session).replace(first, bytes("tres"), 3, signal)).rejects.toEqual(failsWith("changed"));
    expect((await requestLines()).filter((line) => line.startsWith("PUT"))).toEqual([]);
    expect((await standin.rows("rq_files")).map((row) => row.sha256)).toEqual([await digest("dos")]);
  });

  it("downloads the listed version and refuses one the cloud no longer holds", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    const note = await client.upload("plan.md", bytes("Repasar fracciones ✓"), 1, signal);

    expect(textOf(await clientFor(session).download(note, signal))).toBe("Repasar fracciones ✓");

    await clientFor(session).replace(note, bytes("otra versión"), 2, signal);
    await expect(client.download(note, signal)).rejects.toEqual(failsWith("contract"));
  });

  it("moves a file by copy and delete: a new id at the new path, the content kept, the old row gone", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    const note = await client.upload("plan.md", bytes("uno"), 1, signal);

    const moved = await client.move(note, "Archivo/plan viejo.md", signal);

    expect(moved).toEqual(
      expect.objectContaining({ path: "Archivo/plan viejo.md", kind: "file", version: note.version }),
    );
    expect(moved.id).not.toBe(note.id);
    expect(moved.relocated?.map((entry) => entry.path)).toEqual(["Archivo/plan viejo.md"]);
    const rows = await standin.rows("rq_files");
    expect(rows.map((row) => [row.id, row.name])).toEqual([[moved.id, "plan viejo.md"]]);
    expect(
      textOf(
        await clientFor(session).download(
          byPath(await clientFor(session).list(signal))["Archivo/plan viejo.md"]!,
          signal,
        ),
      ),
    ).toBe("uno");
  });

  it("moves a folder with what it holds and deletes the old folder", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    await client.upload("Clases/a.md", bytes("a"), 1, signal);
    await client.upload("Clases/Unidad/b.md", bytes("b"), 1, signal);
    const folder = byPath(await client.list(signal))["Clases"]!;

    const moved = await client.move(folder, "Cursos", signal);

    expect(moved.relocated?.map((entry) => entry.path).sort()).toEqual([
      "Cursos",
      "Cursos/Unidad",
      "Cursos/Unidad/b.md",
      "Cursos/a.md",
    ]);
    const listed = byPath(await clientFor(session).list(signal));
    expect(Object.keys(listed).sort()).toEqual(["Cursos", "Cursos/Unidad", "Cursos/Unidad/b.md", "Cursos/a.md"]);
    expect((await folderRows()).map((row) => row.name).sort()).toEqual(["Corvela-Tessaro", "Cursos", "Unidad"]);
  });

  it("refuses to move a file whose cloud row changed while it was copied, and deletes the copy again", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    const note = await client.upload("plan.md", bytes("uno"), 1, signal);
    await client.list(signal);
    // The move reads the source's row again after copying it; the other computer writes meanwhile.
    await standin.fault({ method: "GET", path: "/rest/v1/rq_files", delayMs: 700, times: 1 });
    await standin.clearRequests();

    const moving = client.move(note, "otro.md", signal);
    await expect
      .poll(async () => (await requestLines()).includes("GET /rest/v1/rq_files"), { timeout: 5000 })
      .toBe(true);
    await clientFor(session).replace(note, bytes("cambiado en otra computadora"), 2, signal);

    await expect(moving).rejects.toEqual(failsWith("changed"));
    expect(
      (await requestLines()).filter((line) => line.startsWith("POST /workspace/archivos") || line.startsWith("DELETE")),
    ).toEqual(["POST /workspace/archivos", expect.stringMatching(/^DELETE \/workspace\/archivos\/[0-9a-f-]+$/)]);
    expect((await standin.rows("rq_files")).map((row) => [row.id, row.name, row.sha256])).toEqual([
      [note.id, "plan.md", await digest("cambiado en otra computadora")],
    ]);
  });

  it("does not move a file whose content the listing no longer names", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    const note = await client.upload("plan.md", bytes("uno"), 1, signal);
    await clientFor(session).replace(note, bytes("cambiado en otra computadora"), 2, signal);

    await expect(client.move(note, "otro.md", signal)).rejects.toEqual(failsWith("contract"));
    expect((await standin.rows("rq_files")).map((row) => [row.id, row.name])).toEqual([[note.id, "plan.md"]]);
  });

  it("deletes a file and an empty folder, but neither a file that changed meanwhile nor a folder holding a file", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    const gone = await client.upload("Clases/borrar.md", bytes("x"), 1, signal);
    const kept = await client.upload("Clases/queda.md", bytes("uno"), 1, signal);
    const folder = byPath(await client.list(signal))["Clases"]!;

    await client.remove(gone, signal);
    await clientFor(session).replace(kept, bytes("dos"), 2, signal);
    await expect(client.remove(kept, signal)).rejects.toEqual(failsWith("changed"));
    await expect(client.remove(folder, signal)).rejects.toEqual(failsWith("foreign"));
    expect((await standin.rows("rq_files")).map((row) => row.name)).toEqual(["queda.md"]);

    const fresh = clientFor(session);
    const listed = byPath(await fresh.list(signal));
    await fresh.remove(listed["Clases/queda.md"]!, signal);
    await fresh.remove(listed["Clases"]!, signal);
    expect(await standin.rows("rq_files")).toEqual([]);
    expect((await folderRows()).map((row) => row.name)).toEqual(["Corvela-Tessaro"]);
  });

  it("keeps a file that is not a note where it is, tells of it once and lists the notes beside it", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    await client.upload("plan.md", bytes("uno"), 1, signal);
    const root = (await folderRows())[0]!.id as string;
    await standin.addFile({
      createdBy: session.teacherId,
      institutionId: session.institutionId,
      folderId: root,
      name: "informe.pdf",
      content: "%PDF",
      sha256: null,
    });

    expect((await client.list(signal)).map((entry) => entry.path)).toEqual(["plan.md"]);
    expect((await client.list(signal)).map((entry) => entry.path)).toEqual(["plan.md"]);

    expect(notices).toEqual([ignoredCloudEntryNotice]);
    expect((await standin.rows("rq_files")).map((row) => row.name).sort()).toEqual(["informe.pdf", "plan.md"]);
  });

  it("fails with a session error once the store holds no account, before anything is sent", async () => {
    const { session } = await signedIn();
    const client = clientFor(session);
    current = null;
    await expect(client.upload("plan.md", bytes("uno"), 1, signal)).rejects.toEqual(failsWith("session"));
    expect(await requestLines()).toEqual([]);
  });
});

describe("the cloud's row rules for the files of two teachers", () => {
  it("lets a teacher of the same institution neither see, read, change nor delete another's files", async () => {
    const ana = await signedIn("ana@escuela.edu");
    const note = await clientFor(ana.session).upload("Clases/plan.md", bytes("de Ana"), 1, signal);
    const bob = await signedIn("bob@escuela.edu", { institutionId: ana.institutionId, name: "Bob" });
    expect(bob.session.institutionId).toBe(ana.session.institutionId);
    const client = clientFor(bob.session);

    expect(await client.list(signal)).toEqual([]);
    await expect(client.download(note, signal)).rejects.toEqual(failsWith("http", 404));
    // The row is out of his sight, so the replacement is not even sent.
    await expect(client.replace(note, bytes("de Bob"), 2, signal)).rejects.toEqual(failsWith("changed"));
    // Its row is out of Bob's sight: for him it is gone already, and it stays Ana's.
    await client.remove(note, signal);

    const rows = await standin.rows("rq_files");
    expect(rows.map((row) => [row.name, row.created_by, row.sha256])).toEqual([
      ["plan.md", ana.session.teacherId, await digest("de Ana")],
    ]);
  });
});
