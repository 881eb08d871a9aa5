import { describe, expect, it } from "vitest";
import { MemoryFileSystem } from "../../documents/testing/memoryFileSystem";
import { signIn, type AccountSession } from "../accountSession";
import { filesRemoteForSession, pageCloudTables } from "../files/sessionRemote";
import { requestLines, standin, teacher, useStandin } from "../testing/standin";
import { createMirrorDiskAdapter } from "../mirror/diskAdapter";
import { MirrorEngine } from "../mirror/mirrorEngine";

useStandin();

const root = "/home/ana/Notas";

/** One computer of the account: its notes folder, its engine with the real files client, its notices. */
interface Computer {
  fs: MemoryFileSystem;
  engine: MirrorEngine;
  notices: string[];
  write(path: string, text: string, mtime?: number): void;
  texts(): Record<string, string>;
  /** Runs passes until none is wanted. */
  settle(): Promise<void>;
  setOnline(online: boolean): void;
}

function computer(session: AccountSession): Computer {
  const fs = new MemoryFileSystem();
  fs.makeFolder(root);
  const storage = new Map<string, string>();
  const notices: string[] = [];
  const remote = filesRemoteForSession({ currentSession: () => session, getCloudClient: pageCloudTables })(session);
  const engine = new MirrorEngine({
    disk: createMirrorDiskAdapter(root, { io: fs }),
    remote,
    persistence: { load: (key) => storage.get(key), save: (key, text) => void storage.set(key, text), keys: () => [...storage.keys()] },
    onNotice: (text) => notices.push(text),
  });
  const context = { accountId: session.teacherId, institutionId: session.institutionId, root };
  engine.setContext(context, true);
  return {
    fs,
    engine,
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
    const listing = ["GET /rest/v1/rq_folders", "GET /workspace/archivos/carpetas/raiz-de-notas", "GET /rest/v1/rq_files"];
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
    expect(school.texts()).toEqual({ "Clases/plan.md": "uno", "Clases/Unidad/tarea.md": "dos", "Cursos/plan.md": "uno", "Cursos/Unidad/tarea.md": "dos" });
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

    const both = { "plan.md": "escrito en la escuela", "plan (versión de esta computadora).md": "escrito en casa" };
    expect(school.texts()).toEqual({ "plan.md": "escrito en la escuela", "plan (versión de Corvela).md": "escrito en casa" });
    expect(Object.values(home.texts()).sort()).toEqual(Object.values(both).sort());
    expect(school.notices).toEqual(["La nota cambió en los dos lugares. Se conservaron las dos versiones: la otra quedó en «plan (versión de Corvela).md»."]);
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
  });

  it("leaves a newer cloud version in the cloud when the other computer deletes the note it knew", async () => {
    const [home, school] = await twoComputers();
    home.write("plan.md", "base");
    await home.settle();
    await school.settle();

    school.write("plan.md", "la edición que importa");
    await school.settle();
    home.fs.delete(`${root}/plan.md`);
    home.engine.remove("plan.md", false);
    await home.settle();

    expect(await cloudNames()).toEqual(["plan.md"]);
    expect(school.texts()).toEqual({ "plan.md": "la edición que importa" });
  });

  it("leaves a cloud file that is not a note in the cloud, telling of it once", async () => {
    const [home, , session] = await twoComputers();
    home.write("plan.md", "uno");
    await home.settle();
    const rootId = (await standin.rows("rq_folders"))[0]!.id as string;
    await standin.addFile({ createdBy: session.teacherId, institutionId: session.institutionId, folderId: rootId, name: "informe.pdf", content: "%PDF-1.4" });

    await home.settle();
    await home.settle();

    expect(home.texts()).toEqual({ "plan.md": "uno" });
    expect(await cloudNames()).toEqual(["informe.pdf", "plan.md"]);
    expect(home.notices).toEqual(["Hay archivos en Corvela que no pertenecen a las notas ni sus adjuntos. Se conservaron en Corvela."]);
  });
});
