import { describe, expect, it, vi } from "vitest";
import { versionLabel } from "./conflictCopies";
import {
  deletedNoteBackNotice,
  mirrorNotices,
  movedNoteBackNotice,
  otherNoteNotice,
  tooDeepNotice,
} from "./mirrorNotices";
import { remoteError } from "./testing/memoryRemote";
import { notesRoot, setUpMirror } from "./testing/mirrorHarness";

describe("a first pass", () => {
  it("copies each side's notes to the other and records them", async () => {
    const mirror = await setUpMirror({
      local: { "Plan.md": "plan", "Clases/Unidad 1.md": "u1", "Clases/Unidad 1_files/foto.png": "png" },
      cloud: { "Casa.md": "casa", "Viejo/Resumen.md": "r" },
    });
    await mirror.settle();
    expect(mirror.localContents()).toEqual({
      "Casa.md": "casa",
      "Clases/Unidad 1.md": "u1",
      "Clases/Unidad 1_files/foto.png": "png",
      "Plan.md": "plan",
      "Viejo/Resumen.md": "r",
    });
    expect(mirror.remote.contents()).toEqual({
      "Casa.md": "casa",
      Clases: "/",
      "Clases/Unidad 1.md": "u1",
      "Clases/Unidad 1_files": "/",
      "Clases/Unidad 1_files/foto.png": "png",
      "Plan.md": "plan",
      Viejo: "/",
      "Viejo/Resumen.md": "r",
    });
    const state = mirror.stored();
    expect(state.queue).toEqual([]);
    expect([...state.records.keys()].sort()).toEqual(Object.keys(mirror.remote.contents()).sort());
    expect(mirror.notices).toEqual([]);
  });

  it("sends nothing for notes that did not change since their record", async () => {
    const mirror = await setUpMirror({ local: { "a.md": "a", "b/c.md": "c" } });
    await mirror.settle();
    const before = mirror.remote.writes().length;
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.writes().length).toBe(before);
    expect(mirror.remote.calls.at(-1)?.op).toBe("list");
  });

  it("records equal content on both sides without a transfer, and keeps different ones apart", async () => {
    const mirror = await setUpMirror({
      local: { "Igual.md": "mismo", "Plan.md": "de aquí" },
      cloud: { "Igual.md": "mismo", "Plan.md": "de allá" },
    });
    await mirror.settle();
    expect(mirror.remote.writes()).toEqual([]);
    expect(mirror.notices).toEqual([otherNoteNotice("Plan.md")]);
    expect(mirror.stored().records.has("Igual.md")).toBe(true);
    expect(mirror.stored().distinct.get("Plan.md")).toBe(mirror.remote.entry("Plan.md")!.id);
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.writes()).toEqual([]);
    expect(mirror.fs.text(`${notesRoot}/Plan.md`)).toBe("de aquí");
    expect(mirror.notices).toEqual([otherNoteNotice("Plan.md")]);
  });

  it("passes over a local name the cloud cannot take, says so once and mirrors the rest", async () => {
    const mirror = await setUpMirror({ local: { "del\u007f.md": "x", "Plan.md": "plan", "ok/a.md": "a" } });
    await mirror.settle();
    expect(mirror.remote.contents()).toEqual({ "Plan.md": "plan", ok: "/", "ok/a.md": "a" });
    expect(mirror.notices).toEqual([mirrorNotices.invalidName]);
    mirror.write("Plan.md", "plan 2");
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    expect(mirror.remote.text("Plan.md")).toBe("plan 2");
    expect(mirror.notices).toEqual([mirrorNotices.invalidName]);
  });
});

const abs = (path: string) => `${notesRoot}/${path}`;
/** The name of a conflict copy of the note `stem` that keeps the version saved at `mtime`. */
const copyName = (stem: string, mtime: number, rest = ".md") => `${stem} (${versionLabel(mtime)})${rest}`;

async function mirrored(files: Record<string, string>) {
  const mirror = await setUpMirror({ local: files });
  await mirror.settle();
  mirror.remote.calls.length = 0;
  return mirror;
}

describe("local removes", () => {
  it("deletes the cloud file of a recorded note, found by its id wherever it lies now", async () => {
    const mirror = await mirrored({ "a.md": "a", "b.md": "b" });
    mirror.remote.folder("Archivo");
    mirror.remote.relocate("a.md", "Archivo/a.md");
    mirror.fs.delete(abs("a.md"));
    mirror.engine.remove("a.md", false);
    await mirror.settle();
    expect(mirror.remote.contents()).toEqual({ Archivo: "/", "b.md": "b" });
    expect(mirror.stored().records.has("a.md")).toBe(false);
    expect(mirror.stored().queue).toEqual([]);
  });

  it("keeps a note deleted outside the program in the cloud and never brings it back", async () => {
    const mirror = await mirrored({ "a.md": "a", "b.md": "b" });
    mirror.fs.delete(abs("a.md"));
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.text("a.md")).toBe("a");
    expect(mirror.notices).toEqual([mirrorNotices.vanished, mirrorNotices.suppression]);
    for (let pass = 0; pass < 3; pass++) {
      mirror.engine.requestSync();
      await mirror.settle();
    }
    expect(mirror.fs.has(abs("a.md"))).toBe(false);
    expect(mirror.remote.writes()).toEqual([]);
    expect(mirror.notices).toEqual([mirrorNotices.vanished, mirrorNotices.suppression]);
    // Writing the note again lifts the suppression.
    mirror.write("a.md", "otra vez");
    mirror.engine.changed("a.md");
    await mirror.settle();
    expect(mirror.remote.text("a.md")).toBe("otra vez");
  });

  it("takes a remove or move of what neither side ever had as nothing to do, and uploads the destination", async () => {
    const mirror = await mirrored({});
    // Made and renamed before any pass, a note and a folder with a note in it.
    mirror.write("destino.md", "d");
    mirror.write("Curso/tema.md", "t");
    mirror.engine.remove("nunca.md", false);
    mirror.engine.move("otro.md", "destino.md", false);
    mirror.engine.move("Carpeta", "Curso", true);
    await mirror.settle();
    expect(mirror.stored().queue).toEqual([]);
    expect(mirror.remote.contents()).toEqual({ Curso: "/", "Curso/tema.md": "t", "destino.md": "d" });
    expect(mirror.notices).toEqual([]);
  });

  it("holds a remove or move of a file it has no record of while the cloud has one there", async () => {
    const mirror = await setUpMirror({ cloud: { "a.md": "de otro lado", "b.md": "de otro lado también" } });
    mirror.engine.remove("a.md", false);
    mirror.engine.move("b.md", "c.md", false);
    mirror.write("c.md", "c");
    await mirror.settle();
    const queue = mirror.stored().queue;
    expect(
      queue.filter((entry) => entry.type !== "change").map((entry) => [entry.type, entry.blocked, entry.unconfirmed]),
    ).toEqual([
      ["remove", true, true],
      ["move", true, true],
    ]);
    expect(mirror.remote.contents()).toEqual({ "a.md": "de otro lado", "b.md": "de otro lado también" });
    expect(mirror.localContents()).toEqual({ "c.md": "c" });
    expect(mirror.notices).toEqual([mirrorNotices.suppression]);
  });

  it("brings back a newer cloud version of a removed note, telling which", async () => {
    const mirror = await mirrored({ "a.md": "a" });
    await mirror.remote.put("a.md", "editada en la web");
    mirror.fs.delete(abs("a.md"));
    mirror.engine.remove("a.md", false);
    await mirror.settle();
    expect(mirror.remote.text("a.md")).toBe("editada en la web");
    expect(mirror.remote.writes().filter((call) => call.op === "remove")).toEqual([]);
    expect(mirror.localContents()).toEqual({ "a.md": "editada en la web" });
    expect(mirror.stored().queue).toEqual([]);
    expect(mirror.notices).toEqual([deletedNoteBackNotice("a.md")]);
  });

  it("tells of a deleted note that another computer sent again changed, and says nothing when it sent it as it was", async () => {
    const mirror = await mirrored({ "a.md": "a", "b.md": "b" });
    for (const path of ["a.md", "b.md"]) {
      mirror.fs.delete(abs(path));
      mirror.engine.remove(path, false);
    }
    await mirror.settle();
    expect(mirror.remote.contents()).toEqual({});
    // Another computer still had both, and had edited one of them.
    await mirror.remote.put("a.md", "a");
    await mirror.remote.put("b.md", "b editada");
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.localContents()).toEqual({ "a.md": "a", "b.md": "b editada" });
    expect(mirror.notices).toEqual([deletedNoteBackNotice("b.md")]);
    expect(mirror.stored().deleted.size).toBe(0);
  });

  it("removes a folder's recorded files and brings back what is newer or unknown, with the folders holding it", async () => {
    const mirror = await mirrored({
      "Clases/uno.md": "1",
      "Clases/dos.md": "2",
      "Clases/Sub/tres.md": "3",
      "Clases/Vacía/cuatro.md": "4",
    });
    await mirror.remote.put("Clases/dos.md", "2 editada en la web");
    await mirror.remote.put("Clases/Sub/nueva.md", "de otro equipo");
    mirror.fs.delete(abs("Clases"));
    mirror.engine.remove("Clases", true);
    await mirror.settle();
    const kept = { "Clases/dos.md": "2 editada en la web", "Clases/Sub/nueva.md": "de otro equipo" };
    expect(mirror.remote.contents()).toEqual({ Clases: "/", "Clases/Sub": "/", ...kept });
    expect(mirror.localContents()).toEqual(kept);
    expect(mirror.notices).toEqual([deletedNoteBackNotice("Clases/dos.md")]);
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.writes().filter((call) => call.op === "upload")).toEqual([]);
    expect(mirror.notices).toEqual([deletedNoteBackNotice("Clases/dos.md")]);
  });

  it("keeps a folder that holds files the listing leaves out", async () => {
    const mirror = await mirrored({ "Clases/uno.md": "1" });
    await mirror.remote.put("Clases/informe.pdf", "pdf", { hidden: true });
    mirror.fs.delete(abs("Clases"));
    mirror.engine.remove("Clases", true);
    await mirror.settle();
    expect(mirror.remote.contents()).toEqual({ Clases: "/", "Clases/informe.pdf": "pdf" });
    expect(mirror.notices).toEqual([mirrorNotices.suppression]);
  });
});

describe("local moves", () => {
  it("finds a rename made outside the program by its digest and moves the cloud file", async () => {
    const mirror = await mirrored({ "a.md": "texto" });
    mirror.fs.delete(abs("a.md"));
    mirror.write("b.md", "texto");
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.contents()).toEqual({ "b.md": "texto" });
    expect(mirror.remote.writes().map((call) => call.op)).toEqual(["move"]);
    expect(mirror.notices).toEqual([]);
  });

  it("moves a folder's recorded files and brings a newer cloud version back where it was", async () => {
    const mirror = await mirrored({ "Clases/uno.md": "1", "Clases/dos.md": "2", "Clases/Sub/tres.md": "3" });
    await mirror.remote.put("Clases/dos.md", "2 editada en la web");
    await mirror.fs.rename(abs("Clases"), abs("Cursos"));
    mirror.engine.move("Clases", "Cursos", true);
    await mirror.settle();
    const moved = { "Cursos/dos.md": "2", "Cursos/Sub/tres.md": "3", "Cursos/uno.md": "1" };
    expect(mirror.remote.contents()).toEqual({
      Clases: "/",
      "Clases/dos.md": "2 editada en la web",
      Cursos: "/",
      "Cursos/Sub": "/",
      ...moved,
    });
    expect(mirror.localContents()).toEqual({ "Clases/dos.md": "2 editada en la web", ...moved });
    expect(mirror.notices).toEqual([movedNoteBackNotice("Clases/dos.md", "Cursos/dos.md")]);
  });

  it("brings a newer cloud version of a moved note back in place and sends the local one to the new name", async () => {
    const mirror = await mirrored({ "a.md": "a" });
    await mirror.remote.put("a.md", "editada en la web");
    await mirror.fs.rename(abs("a.md"), abs("b.md"));
    mirror.engine.move("a.md", "b.md", false);
    await mirror.settle();
    expect(mirror.remote.contents()).toEqual({ "a.md": "editada en la web", "b.md": "a" });
    expect(mirror.localContents()).toEqual({ "a.md": "editada en la web", "b.md": "a" });
    expect(mirror.notices).toEqual([movedNoteBackNotice("a.md", "b.md")]);
  });

  it("holds a move whose destination holds another cloud file, saying so once", async () => {
    const mirror = await mirrored({ "a.md": "a" });
    await mirror.remote.put("b.md", "otra");
    await mirror.fs.rename(abs("a.md"), abs("b.md"));
    mirror.engine.move("a.md", "b.md", false);
    await mirror.settle();
    for (let pass = 0; pass < 2; pass++) {
      mirror.engine.requestSync();
      await mirror.settle();
    }
    expect(mirror.remote.contents()).toEqual({ "a.md": "a", "b.md": "otra" });
    expect(mirror.stored().queue.some((entry) => entry.type === "move" && !entry.blocked)).toBe(true);
    expect(mirror.notices).toEqual([mirrorNotices.generic]);
  });
});

describe("changes on both sides", () => {
  it("keeps the cloud version as a copy when the local file wins a tie", async () => {
    const mirror = await mirrored({ "Plan.md": "base" });
    const cloud = await mirror.remote.put("Plan.md", "de la web", { mtime: 5_000 });
    mirror.write("Plan.md", "de aquí", cloud.mtime);
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    expect(mirror.remote.text("Plan.md")).toBe("de aquí");
    const copy = copyName("Plan", 5_000);
    expect(mirror.localContents()).toEqual({ [copy]: "de la web", "Plan.md": "de aquí" });
    expect(mirror.remote.text(copy)).toBe("de la web");
    expect(mirror.notices).toEqual([
      `La nota cambió en los dos lugares. Se conservaron las dos versiones: la otra quedó en «${copy}».`,
    ]);
  });

  it("keeps the local version as a copy when the cloud's is later", async () => {
    const mirror = await mirrored({ "Clases/Plan.md": "base" });
    mirror.write("Clases/Plan.md", "de aquí", 5_000);
    await mirror.remote.put("Clases/Plan.md", "de la web", { mtime: 5_001 });
    await mirror.settle();
    mirror.engine.requestSync();
    await mirror.settle();
    const copy = `Clases/${copyName("Plan", 5_000)}`;
    expect(mirror.localContents()).toEqual({ [copy]: "de aquí", "Clases/Plan.md": "de la web" });
    expect(mirror.remote.text(copy)).toBe("de aquí");
    expect(mirror.notices).toEqual([
      `La nota cambió en los dos lugares. Se conservaron las dos versiones: la otra quedó en «${copy}».`,
    ]);
  });

  it("writes over no cloud version that came in between its listing and its replacement, and keeps both", async () => {
    const mirror = await mirrored({ "Plan.md": "base" });
    mirror.write("Plan.md", "de aquí", 1_800_000_000_500);
    mirror.engine.changed("Plan.md");
    const release = mirror.remote.hold("replace");
    const settling = mirror.settle();
    await vi.waitFor(() => expect(mirror.remote.calls.some((call) => call.op === "replace")).toBe(true));
    // Another computer's replacement lands first.
    const theirs = await mirror.remote.put("Plan.md", "de la otra computadora");
    release();
    await settling;
    const copy = copyName("Plan", theirs.mtime);
    expect(mirror.localContents()).toEqual({ [copy]: "de la otra computadora", "Plan.md": "de aquí" });
    expect(mirror.remote.text("Plan.md")).toBe("de aquí");
    expect(mirror.remote.text(copy)).toBe("de la otra computadora");
    expect(mirror.notices).toEqual([
      `La nota cambió en los dos lugares. Se conservaron las dos versiones: la otra quedó en «${copy}».`,
    ]);
  });

  it("keeps the local version before writing over it another cloud file put in the note's place", async () => {
    const mirror = await mirrored({ "Plan.md": "la última" });
    const local = mirror.stored().records.get("Plan.md")!.local;
    mirror.remote.drop("Plan.md");
    await mirror.remote.put("Plan.md", "una anterior");
    mirror.engine.requestSync();
    await mirror.settle();
    const copy = copyName("Plan", local.mtime);
    expect(mirror.localContents()).toEqual({ [copy]: "la última", "Plan.md": "una anterior" });
    expect(mirror.remote.text(copy)).toBe("la última");
  });

  it("names a second copy after the first one", async () => {
    const mirror = await mirrored({ "Plan.md": "base", [copyName("Plan", 1)]: "copia vieja" });
    await mirror.remote.put("Plan.md", "de la web", { mtime: 1 });
    mirror.write("Plan.md", "de aquí", 2);
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    expect(mirror.localContents()[copyName("Plan", 1, " 2.md")]).toBe("de la web");
  });

  it("writes no copy of a version already kept beside the note", async () => {
    const mirror = await mirrored({ "Plan.md": "base", "Guardada.md": "de la web" });
    await mirror.remote.put("Plan.md", "de la web", { mtime: 1 });
    mirror.write("Plan.md", "de aquí", 2);
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    expect(Object.keys(mirror.localContents()).sort()).toEqual(["Guardada.md", "Plan.md"]);
    expect(mirror.notices).toEqual([
      "La nota cambió en los dos lugares. Se conservaron las dos versiones: la otra quedó en «Guardada.md».",
    ]);
  });

  it("keeps an attachment's extension on its copy", async () => {
    const mirror = await mirrored({ "Plan_files/foto.png": "base" });
    await mirror.remote.put("Plan_files/foto.png", "de la web", { mtime: 1 });
    mirror.write("Plan_files/foto.png", "de aquí", 2);
    mirror.engine.changed("Plan_files/foto.png");
    await mirror.settle();
    expect(mirror.localContents()[`Plan_files/${copyName("foto", 1, ".png")}`]).toBe("de la web");
  });

  it("refuses a download into a note with unsaved edits, then keeps the cloud version when the user saves", async () => {
    const mirror = await mirrored({ "Plan.md": "base" });
    mirror.dirty.add(abs("Plan.md"));
    await mirror.remote.put("Plan.md", "de la web", { mtime: 1_900_000_000_000 });
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.fs.text(abs("Plan.md"))).toBe("base");
    expect(mirror.stored().queue.map((entry) => entry.path)).toEqual(["Plan.md"]);
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.fs.text(abs("Plan.md"))).toBe("base");
    // The user saves: the local version is now later and replaces the cloud's, which is kept.
    mirror.dirty.clear();
    mirror.write("Plan.md", "lo que escribí", 1_950_000_000_000);
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    expect(mirror.remote.text("Plan.md")).toBe("lo que escribí");
    const copy = copyName("Plan", 1_900_000_000_000);
    expect(mirror.localContents()).toEqual({ [copy]: "de la web", "Plan.md": "lo que escribí" });
    expect(mirror.remote.text(copy)).toBe("de la web");
  });

  it("writes nothing over a local file too large to keep as a copy", async () => {
    const mirror = await setUpMirror({ local: { "Plan.md": "corta" }, maxFileBytes: 10 });
    await mirror.settle();
    mirror.write("Plan.md", "demasiado larga", 1_800_000_000_000);
    await mirror.remote.put("Plan.md", "de la web", { mtime: 1_900_000_000_000 });
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.fs.text(abs("Plan.md"))).toBe("demasiado larga");
    expect(mirror.remote.text("Plan.md")).toBe("de la web");
    expect(mirror.notices).toEqual([mirrorNotices.tooLarge]);
  });

  it("uploads a note deleted in the cloud again as a new file", async () => {
    const mirror = await mirrored({ "a.md": "a" });
    mirror.remote.drop("a.md");
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.text("a.md")).toBe("a");
    expect(mirror.remote.writes().map((call) => call.op)).toEqual(["upload"]);
  });

  it("downloads a note renamed in the cloud and uploads the old one again", async () => {
    const mirror = await mirrored({ "a.md": "a" });
    mirror.remote.relocate("a.md", "b.md");
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.localContents()).toEqual({ "a.md": "a", "b.md": "a" });
    expect(mirror.remote.contents()).toEqual({ "a.md": "a", "b.md": "a" });
  });
});

describe("odd entries", () => {
  it("leaves a folder and a file of one name alone, in this and later passes", async () => {
    const mirror = await mirrored({});
    mirror.fs.makeFolder(abs("Clases.md"));
    await mirror.remote.put("Clases.md", "un archivo");
    mirror.engine.changed("Clases.md");
    await mirror.settle();
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.writes().filter((call) => call.op !== "download")).toEqual([]);
    expect(mirror.notices).toEqual([mirrorNotices.folderFileClash]);
    expect(mirror.stored().queue.map((entry) => entry.path)).toEqual(["Clases.md"]);
  });

  it("sets two cloud entries of one path aside with everything inside, and mirrors the rest", async () => {
    const mirror = await mirrored({ "Otra.md": "o" });
    await mirror.remote.put("Dup.md", "uno");
    await mirror.remote.putTwin("Dup.md", "dos");
    mirror.write("Dup.md", "local");
    mirror.write("Nueva.md", "n");
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.fs.text(abs("Dup.md"))).toBe("local");
    expect(mirror.remote.text("Nueva.md")).toBe("n");
    expect(mirror.remote.writes().filter((call) => call.path === "Dup.md")).toEqual([]);
    expect(mirror.notices).toEqual([mirrorNotices.sameNameInCloud]);
  });

  it("sets aside a cloud name that would show as another, with the notice, and mirrors the rest", async () => {
    const mirror = await setUpMirror({ cloud: { "\u202egpj.md": "engañosa", "Plan.md": "plan" } });
    await mirror.settle();
    expect(mirror.localContents()).toEqual({ "Plan.md": "plan" });
    expect(mirror.notices).toEqual([mirrorNotices.foreignCloudEntry]);
  });

  it("does not fetch again a cloud version refused as too large, and fetches the next one", async () => {
    const mirror = await setUpMirror({ cloud: { "Enorme.md": "muy grande" } });
    mirror.remote.fail("download", remoteError({ status: 413 }), "Enorme.md", 99);
    await mirror.settle();
    for (let pass = 0; pass < 2; pass++) {
      mirror.engine.requestSync();
      await mirror.settle();
    }
    const downloads = () => mirror.remote.calls.filter((call) => call.op === "download").length;
    expect(downloads()).toBe(1);
    expect(mirror.notices).toEqual([mirrorNotices.tooLarge]);
    await mirror.remote.put("Enorme.md", "más chica");
    mirror.engine.requestSync();
    await mirror.settle();
    expect(downloads()).toBe(2);
  });

  it("says once that a cloud file is not a note, and again only after it was gone and came back", async () => {
    const mirror = await mirrored({});
    await mirror.remote.put("informe.pdf", "pdf");
    const pass = async () => {
      mirror.engine.requestSync();
      await mirror.settle();
    };
    await pass();
    await pass();
    expect(mirror.notices).toEqual([mirrorNotices.foreignCloudEntry]);
    mirror.remote.drop("informe.pdf");
    await pass();
    await mirror.remote.put("informe.pdf", "pdf");
    await pass();
    expect(mirror.notices).toEqual([mirrorNotices.foreignCloudEntry, mirrorNotices.foreignCloudEntry]);
  });

  it("says once that an emptied note is not copied, and leaves the cloud's earlier version", async () => {
    const mirror = await mirrored({ "Plan.md": "texto", "Otra.md": "o" });
    mirror.write("Plan.md", "");
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.text("Plan.md")).toBe("texto");
    expect(mirror.notices).toEqual([
      "«Plan.md» quedó vacía en esta computadora. Una nota vacía no se copia a Corvela: allá se conserva su versión anterior.",
    ]);
    mirror.write("Plan.md", "de nuevo");
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    expect(mirror.remote.text("Plan.md")).toBe("de nuevo");
  });

  it("says nothing of a new empty note and keeps its change queued", async () => {
    const mirror = await mirrored({});
    mirror.write("Sin título.md", "");
    mirror.engine.changed("Sin título.md");
    await mirror.settle();
    expect(mirror.notices).toEqual([]);
    expect(mirror.remote.contents()).toEqual({});
    expect(mirror.stored().queue.map((entry) => entry.path)).toEqual(["Sin título.md"]);
  });
});

describe("a cloud folder chain deeper than the mirror copies", () => {
  const chain = (levels: number) => Array.from({ length: levels }, (_, index) => `n${index}`).join("/");

  it("mirrors the chain down to 64 levels and sets aside what lies below, naming it, in this and later passes", async () => {
    const mirror = await setUpMirror({
      cloud: { "Plan.md": "plan", [`${chain(64)}/fondo.md`]: "64", [`${chain(66)}/abajo.md`]: "66" },
    });
    await mirror.settle();
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.localContents()).toEqual({ "Plan.md": "plan", [`${chain(64)}/fondo.md`]: "64" });
    expect(mirror.fs.has(`${notesRoot}/${chain(65)}`)).toBe(false);
    expect(mirror.remote.writes().filter((call) => call.op !== "download")).toEqual([]);
    expect(
      mirror.remote
        .writes()
        .map((call) => call.path)
        .sort(),
    ).toEqual(["Plan.md", `${chain(64)}/fondo.md`]);
    expect(mirror.notices).toEqual([tooDeepNotice(chain(65))]);
  });

  it("passes over a local chain as deep, and goes on with the rest", async () => {
    const mirror = await setUpMirror({ local: { "Plan.md": "plan", [`${chain(65)}/abajo.md`]: "65" } });
    await mirror.settle();
    expect(mirror.remote.text("Plan.md")).toBe("plan");
    expect(mirror.remote.entry(chain(64))?.kind).toBe("folder");
    expect(mirror.remote.entry(chain(65))).toBeUndefined();
    expect(mirror.notices).toEqual([]);
  });
});
