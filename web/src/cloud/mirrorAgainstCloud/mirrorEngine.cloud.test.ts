import { describe, expect, it } from "vitest";
import { MemoryFileSystem } from "../../documents/testing/memoryFileSystem";
import { signIn, type AccountSession } from "../accountSession";
import { createCloudFilesClient, type CloudFilesClient } from "../files/cloudFilesClient";
import { filesRemoteForSession, pageCloudTables } from "../files/sessionRemote";
import { requestLines, standin, teacher, useStandin } from "../testing/standin";
import { createMirrorDiskAdapter } from "../mirror/diskAdapter";
import { MirrorEngine } from "../mirror/mirrorEngine";
import { deletedNoteBackNotice, mirrorNotices } from "../mirror/mirrorNotices";

useStandin();

const root = "/home/ana/Notas";

/** One computer of the account: its notes folder, its engine with the real files client, its notices. */
interface Computer {
  fs: MemoryFileSystem;
  engine: MirrorEngine;
  remote: CloudFilesClient;
  notices: string[];
  write(path: string, text: string, mtime?: number): void;
  texts(): Record<string, string>;
  /** Runs passes until none is wanted. */
  settle(): Promise<void>;
  setOnline(online: boolean): void;
}

function computer(session: AccountSession, fetchPort?: typeof fetch): Computer {
  const fs = new MemoryFileSystem();
  fs.makeFolder(root);
  const storage = new Map<string, string>();
  const notices: string[] = [];
  const remote = fetchPort
    ? createCloudFilesClient(session, undefined, {
        getCorvelaSession: () => session,
        getSupabase: pageCloudTables,
        fetch: fetchPort,
      })
    : filesRemoteForSession({ currentSession: () => session, getCloudClient: pageCloudTables })(session);
  const engine = new MirrorEngine({
    disk: createMirrorDiskAdapter(root, { io: fs }),
    remote,
    persistence: {
      load: (key) => storage.get(key),
      save: (key, text) => void storage.set(key, text),
      keys: () => [...storage.keys()],
    },
    onNotice: (text) => notices.push(text),
  });
  const context = { accountId: session.teacherId, institutionId: session.institutionId, root };
  engine.setContext(context, true);
  return {
    fs,
    engine,
    remote,
    notices,
    write: (path, text, mtime) => fs.setText(`${root}/${path}`, text, mtime),
    texts: () => Object.fromEntries(fs.files(root).map((path) => [path.slice(root.length + 1), fs.text(path)!])),
    settle: () => engine.sync(),
    setOnline: (online) => engine.setContext(context, online),
  };
}

async function twoComputers(): Promise<[Computer, Computer, AccountSession]> {
  const ana = await teacher();
  const { session } = await signIn(ana.email, ana.password);
  return [computer(session!), computer(session!), session!];
}

async function cloudNames(): Promise<string[]> {
  return (await standin.rows("rq_files")).map((row) => String(row.name)).sort();
}

/** Every file of the cloud by path, with its text, as a third client of the account reads it. */
async function cloudTexts(session: AccountSession): Promise<Record<string, string>> {
  const client = filesRemoteForSession({ currentSession: () => session, getCloudClient: pageCloudTables })(session);
  const signal = new AbortController().signal;
  const texts: Record<string, string> = {};
  for (const entry of await client.list(signal)) {
    if (entry.kind === "file") texts[entry.path] = new TextDecoder().decode(await client.download(entry, signal));
  }
  return texts;
}

/** Runs `meanwhile` once, right before the computer's next call of `op`. */
function before<K extends "replace" | "remove">(computer: Computer, op: K, meanwhile: () => Promise<void>): void {
  const call = computer.remote[op].bind(computer.remote) as (...args: unknown[]) => Promise<unknown>;
  let pending = true;
  Object.assign(computer.remote, {
    [op]: async (...args: unknown[]) => {
      if (pending) {
        pending = false;
        await meanwhile();
      }
      return call(...args);
    },
  });
}

const sorted = (texts: Record<string, string>) => Object.values(texts).sort();

describe("two computers of one account mirroring through the cloud", () => {
  it("brings a note written on one to the other, and an unchanged pass then sends only the listing", async () => {
    const [home, school] = await twoComputers();
    home.write("Clases/Unidad 1/plan.md", "# Plan\nRepasar fracciones");
    await home.settle();
    await school.settle();

    expect(school.texts()).toEqual({ "Clases/Unidad 1/plan.md": "# Plan\nRepasar fracciones" });

    await standin.clearRequests();
    await home.settle();
    await school.settle();
    const listing = [
      "GET /rest/v1/rq_folders",
      "GET /workspace/archivos/carpetas/raiz-de-notas",
      "GET /rest/v1/rq_files",
    ];
    expect(await requestLines()).toEqual([...listing, ...listing]);
    expect([...home.notices, ...school.notices]).toEqual([]);
  });

  it("moves a folder renamed on one computer in the cloud, and the other gets it under its new name", async () => {
    const [home, school] = await twoComputers();
    home.write("Clases/plan.md", "uno");
    home.write("Clases/Unidad/tarea.md", "dos");
    await home.settle();
    await school.settle();

    await home.fs.rename(`${root}/Clases`, `${root}/Cursos`);
    home.engine.move("Clases", "Cursos", true);
    await home.settle();
    expect(await cloudNames()).toEqual(["plan.md", "tarea.md"]);
    const folders = (await standin.rows("rq_folders")).map((row) => row.name).sort();
    expect(folders).toEqual(["Corvela-Tessaro", "Cursos", "Unidad"]);

    await school.settle();
    // The mirror never deletes nor moves anything on a computer: the old folder stays there too.
    expect(school.texts()).toEqual({
      "Clases/plan.md": "uno",
      "Clases/Unidad/tarea.md": "dos",
      "Cursos/plan.md": "uno",
      "Cursos/Unidad/tarea.md": "dos",
    });
  });

  it("keeps both versions on both computers of a note edited on each while one was offline", async () => {
    const [home, school] = await twoComputers();
    home.write("plan.md", "base");
    await home.settle();
    await school.settle();

    school.setOnline(false);
    home.write("plan.md", "escrito en casa", Date.now() - 60_000);
    await home.settle();
    school.write("plan.md", "escrito en la escuela", Date.now());
    school.setOnline(true);
    await school.settle();
    await home.settle();

    // The copy is named after when the version it keeps was saved, which holds on both computers.
    const [copy] = Object.keys(school.texts()).filter((path) => path !== "plan.md");
    expect(copy).toMatch(/^plan \(versión del \d\d-\d\d-\d{4} \d\d\.\d\d\)\.md$/);
    const both = { "plan.md": "escrito en la escuela", [copy!]: "escrito en casa" };
    expect(school.texts()).toEqual(both);
    expect(home.texts()).toEqual(both);
    expect(school.notices).toEqual([
      `La nota cambió en los dos lugares. Se conservaron las dos versiones: la otra quedó en «${copy}».`,
    ]);
  });

  it("keeps an edit made on one computer while the note was deleted on the other, on both", async () => {
    const [home, school] = await twoComputers();
    home.write("plan.md", "base");
    await home.settle();
    await school.settle();

    school.setOnline(false);
    home.fs.delete(`${root}/plan.md`);
    home.engine.remove("plan.md", false);
    await home.settle();
    expect(await cloudNames()).toEqual([]);
    school.write("plan.md", "la edición que importa");
    school.setOnline(true);
    await school.settle();
    await home.settle();

    expect(school.texts()).toEqual({ "plan.md": "la edición que importa" });
    expect(home.texts()).toEqual({ "plan.md": "la edición que importa" });
    expect(home.notices).toEqual([deletedNoteBackNotice("plan.md")]);
  });

  it("deletes no version the deleting computer never saw: the other computer's edit comes back to it, told of", async () => {
    const [home, school] = await twoComputers();
    home.write("plan.md", "base");
    home.write("tarea.md", "base");
    await home.settle();
    await school.settle();

    // The edit of plan.md reaches the cloud before the delete; that of tarea.md between the
    // listing of the deleting pass and its delete.
    school.write("plan.md", "la edición que importa");
    await school.settle();
    before(home, "remove", async () => {
      school.write("tarea.md", "editada mientras tanto");
      await school.settle();
    });
    for (const path of ["plan.md", "tarea.md"]) {
      home.fs.delete(`${root}/${path}`);
      home.engine.remove(path, false);
    }
    await home.settle();

    const both = { "plan.md": "la edición que importa", "tarea.md": "editada mientras tanto" };
    expect(home.texts()).toEqual(both);
    expect(school.texts()).toEqual(both);
    expect(await cloudNames()).toEqual(["plan.md", "tarea.md"]);
    expect(home.notices.sort()).toEqual([deletedNoteBackNotice("plan.md"), deletedNoteBackNotice("tarea.md")]);
  });

  it("loses no version when the other computer's replacement lands between this one's listing and its own", async () => {
    const [home, school, session] = await twoComputers();
    home.write("plan.md", "base");
    await home.settle();
    await school.settle();

    home.write("plan.md", "escrito en casa", Date.now() - 60_000);
    before(home, "replace", async () => {
      school.write("plan.md", "escrito en la escuela");
      await school.settle();
    });
    await home.settle();
    await school.settle();
    await home.settle();

    const both = ["escrito en casa", "escrito en la escuela"];
    expect(sorted(home.texts())).toEqual(both);
    expect(school.texts()).toEqual(home.texts());
    expect(await cloudTexts(session)).toEqual(home.texts());
  });

  it("loses no version when the other computer's replacement lands between this one's last look at the file and its own", async () => {
    const ana = await teacher();
    const { session } = await signIn(ana.email, ana.password);
    // The files service writes over what it holds (it cannot compare and swap): the school's
    // replacement is sent after the home's last look at the row, right before the home's own.
    let meanwhile: (() => Promise<void>) | undefined;
    const homeFetch: typeof fetch = async (input, init) => {
      const url = new URL(input instanceof Request ? input.url : input);
      if (init?.method === "PUT" && /^\/workspace\/archivos\/[^/]+$/.test(url.pathname) && meanwhile) {
        const run = meanwhile;
        meanwhile = undefined;
        await run();
      }
      return fetch(input, init);
    };
    const home = computer(session!, homeFetch);
    const school = computer(session!);
    home.write("plan.md", "base");
    await home.settle();
    await school.settle();

    home.write("plan.md", "escrito en casa", Date.now() - 60_000);
    meanwhile = async () => {
      school.write("plan.md", "escrito en la escuela");
      await school.settle();
    };
    await home.settle();
    expect(meanwhile).toBeUndefined();
    await school.settle();
    await home.settle();

    const both = ["escrito en casa", "escrito en la escuela"];
    expect(sorted(home.texts())).toEqual(both);
    expect(school.texts()).toEqual(home.texts());
    expect(await cloudTexts(session!)).toEqual(home.texts());
  });

  it("keeps what came into a folder since the listing when a computer deletes the folder", async () => {
    const [home, school, session] = await twoComputers();
    home.write("Clases/plan.md", "uno");
    await home.settle();
    await school.settle();

    // Written through the files service from the web, so that no computer holds it.
    before(home, "remove", async () => {
      const web = filesRemoteForSession({ currentSession: () => session, getCloudClient: pageCloudTables })(session);
      await web.upload("Clases/nueva.md", new TextEncoder().encode("de la web"), 0, new AbortController().signal);
    });
    home.fs.delete(`${root}/Clases`);
    home.engine.remove("Clases", true);
    await home.settle();
    await school.settle();
    await home.settle();

    expect((await cloudTexts(session))["Clases/nueva.md"]).toBe("de la web");
    expect(home.texts()["Clases/nueva.md"]).toBe("de la web");
    expect(school.texts()).toEqual(home.texts());
  });

  it.each([
    ["an empty folder listing", { method: "GET", path: "/rest/v1/rq_folders", status: 200, body: [] }],
    [
      "a root lookup answered 404",
      { method: "GET", path: "/workspace/archivos/carpetas/raiz-de-notas", status: 404, body: { ok: false } },
    ],
  ])("makes no second notes root on %s, and no older version comes over a newer one", async (_case, fault) => {
    const [home, school] = await twoComputers();
    home.write("plan.md", "base");
    await home.settle();
    await school.settle();

    school.write("plan.md", "la más nueva");
    await school.settle();
    await standin.fault({ ...fault, times: 1 });
    home.write("otra.md", "otra");
    await home.settle();
    await home.settle();
    await school.settle();

    const roots = (await standin.rows("rq_folders")).filter((folder) => folder.parent_id === null);
    expect(roots).toHaveLength(1);
    expect(home.texts()).toEqual({ "otra.md": "otra", "plan.md": "la más nueva" });
    expect(school.texts()).toEqual(home.texts());
    expect(home.notices).toEqual(fault.status === 404 ? [] : [mirrorNotices.rootMissing]);
  });

  it("sends up a folder made and moved, and a note made and renamed, before any of them reached the cloud", async () => {
    const [home, school] = await twoComputers();
    home.setOnline(false);
    home.write("Borrador/tema.md", "tema");
    home.engine.changed("Borrador");
    home.engine.changed("Borrador/tema.md");
    await home.fs.rename(`${root}/Borrador`, `${root}/Curso`);
    home.engine.move("Borrador", "Curso", true);
    home.write("nota.md", "nota");
    home.engine.changed("nota.md");
    await home.fs.rename(`${root}/nota.md`, `${root}/Plan.md`);
    home.engine.move("nota.md", "Plan.md", false);
    home.setOnline(true);
    await home.settle();
    await school.settle();

    expect(await cloudNames()).toEqual(["Plan.md", "tema.md"]);
    expect(school.texts()).toEqual({ "Curso/tema.md": "tema", "Plan.md": "nota" });
    expect(home.notices).toEqual([]);
  });

  it("leaves a cloud file that is not a note in the cloud, telling of it once", async () => {
    const [home, , session] = await twoComputers();
    home.write("plan.md", "uno");
    await home.settle();
    const rootId = (await standin.rows("rq_folders"))[0]!.id as string;
    await standin.addFile({
      createdBy: session.teacherId,
      institutionId: session.institutionId,
      folderId: rootId,
      name: "informe.pdf",
      content: "%PDF-1.4",
    });

    await home.settle();
    await home.settle();

    expect(home.texts()).toEqual({ "plan.md": "uno" });
    expect(await cloudNames()).toEqual(["informe.pdf", "plan.md"]);
    expect(home.notices).toEqual([
      "Hay archivos en Corvela que no pertenecen a las notas ni sus adjuntos. Se conservaron en Corvela.",
    ]);
  });
});
