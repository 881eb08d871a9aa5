import { describe, expect, it, vi } from "vitest";
import { MemoryFileSystem } from "../../documents/testing/memoryFileSystem";
import { normalizeNotesRoot } from "./copyPaths";
import {
  createMirrorDiskAdapter,
  FileTooLargeError,
  maxMirrorFileBytes,
  sha256Hex,
  type MirrorDiskOptions,
} from "./diskAdapter";

const root = "/home/ana/Notas";
const text = (value: string) => new TextEncoder().encode(value);

function setUp(files: Record<string, string>, options: MirrorDiskOptions = {}) {
  const fs = new MemoryFileSystem();
  fs.makeFolder(root);
  for (const [path, content] of Object.entries(files)) fs.setText(`${root}/${path}`, content);
  const ignored: string[] = [];
  const disk = createMirrorDiskAdapter(root, { io: fs, onIgnored: (path) => ignored.push(path), ...options });
  const reads = () => fs.calls.filter((call) => call.op === "readFile").map((call) => call.path.slice(root.length + 1));
  return { fs, disk, ignored, reads };
}

describe("normalizeNotesRoot", () => {
  // [given, normal form or the sentence it fails with]
  const cases: [string, string][] = [
    ["C:\\Users\\Ana\\Notas\\", "C:/Users/Ana/Notas"],
    ["/home/ana/Notas/", "/home/ana/Notas"],
    ["/", "/"],
    ["/home/ana/a\\b", "/home/ana/a\\b"],
    ["Notas", "La carpeta de notas debe tener una ruta absoluta."],
    ["\\\\server\\share", "La carpeta de notas debe tener una ruta absoluta."],
    ["/home/ana/../x", "La carpeta de notas no es válida."],
    ["/home/./ana", "La carpeta de notas no es válida."],
    ["/home/a\u0001na", "La carpeta de notas no es válida."],
  ];
  it.each(cases)("%s → %s", (given, expected) => {
    if (expected.startsWith("La carpeta")) expect(() => normalizeNotesRoot(given)).toThrow(expected);
    else expect(normalizeNotesRoot(given)).toBe(expected);
  });

  it("refuses a cap that is not a safe whole number", () => {
    for (const maxFileBytes of [-1, 1.5, Number.NaN, 2 ** 60]) {
      expect(() => createMirrorDiskAdapter(root, { maxFileBytes })).toThrow("El límite de la copia no es válido.");
    }
    expect(maxMirrorFileBytes).toBe(52_428_800);
  });
});

describe("snapshot", () => {
  it("lists notes anywhere and every file inside attachments folders", async () => {
    const { disk, ignored } = setUp({
      "Plan.md": "plan",
      "Plan_files/foto.png": "png",
      "Plan_files/docs/guia.pdf": "pdf",
      "suelto.pdf": "pdf",
      "Clases/Unidad.MARKDOWN": "u",
      "Clases/lista.txt": "l",
      ".borradores/a.md": "hidden",
      ".nota.md": "hidden",
    });
    const listed = await disk.snapshot();
    expect(listed.map((entry) => [entry.path, entry.kind])).toEqual([
      ["Clases", "folder"],
      ["Clases/lista.txt", "file"],
      ["Clases/Unidad.MARKDOWN", "file"],
      // Locale order, as the engine walks it: punctuation weighs less than letters
      ["Plan_files", "folder"],
      ["Plan_files/docs", "folder"],
      ["Plan_files/docs/guia.pdf", "file"],
      ["Plan_files/foto.png", "file"],
      ["Plan.md", "file"],
    ]);
    expect(listed.find((entry) => entry.path === "Plan.md")).toMatchObject({
      size: 4,
      sha256: await sha256Hex(text("plan")),
    });
    expect(ignored).toEqual([]);
  });

  it("passes over names it cannot copy, reporting those that would have been copied", async () => {
    const { disk, ignored } = setUp({
      "a:b.md": "x",
      "Hoja:1/x.md": "x",
      "Plan_files/c:d.png": "x",
      "informe:final.pdf": "x",
      "ok.md": "x",
      // U+007F is allowed on this side; the engine decides about it
      "del\u007f.md": "x",
    });
    const listed = await disk.snapshot();
    expect(listed.map((entry) => entry.path)).toEqual(["del\u007f.md", "ok.md", "Plan_files"]);
    expect(new Set(ignored)).toEqual(new Set(["a:b.md", "Hoja:1", "Plan_files/c:d.png"]));
    expect(ignored).toHaveLength(3);
  });

  it("never follows a link and never reads through one", async () => {
    const { fs, disk } = setUp({ "a.md": "a" });
    fs.setText("/home/ana/otra/secreto.md", "s");
    fs.link(`${root}/enlace`, "/home/ana/otra");
    fs.link(`${root}/enlace.md`, "/home/ana/otra/secreto.md");
    expect((await disk.snapshot()).map((entry) => entry.path)).toEqual(["a.md"]);
    expect(fs.calls.some((call) => call.path.startsWith("/home/ana/otra"))).toBe(false);
    await expect(disk.read("enlace/secreto.md")).rejects.toThrow("La copia no puede atravesar un enlace o un archivo.");
    await expect(disk.read("enlace.md")).rejects.toThrow("No encuentro el archivo de la copia.");
  });

  it("checks the notes folder once and lists each folder once when nothing changed", async () => {
    const { fs, disk } = setUp({
      "a.md": "a",
      "Clases/b.md": "b",
      "Clases/2024/c.md": "c",
      "Plan_files/foto.png": "p",
    });
    await disk.snapshot();
    const before = fs.calls.length;
    expect((await disk.snapshot()).map((entry) => entry.path)).toHaveLength(7);
    // One listing call per level: the notes folder, then its two folders, then Clases/2024.
    expect(fs.calls.slice(before).map((call) => `${call.op} ${call.path.replaceAll(root, "~")}`)).toEqual([
      "lstat ~",
      "readDirsWithStats ~",
      "readDirsWithStats ~/Clases\n~/Plan_files",
      "readDirsWithStats ~/Clases/2024",
    ]);
  });

  it("fails when a folder it saw is another by the time it lists it", async () => {
    const { fs, disk } = setUp({ "Clases/b.md": "b" });
    const release = fs.hold("readDirsWithStats", `${root}/Clases`);
    const listing = disk.snapshot();
    await vi.waitFor(() => expect(fs.calls.some((call) => call.path === `${root}/Clases`)).toBe(true), {
      timeout: 5_000,
    });
    fs.delete(`${root}/Clases`);
    fs.setText(`${root}/Clases/otra.md`, "o");
    release();
    await expect(listing).rejects.toThrow("La copia no puede atravesar un enlace o un archivo.");
  });

  it("fails when a file changes while it is hashed", async () => {
    const { fs, disk } = setUp({ "a.md": "uno" });
    const release = fs.hold("readFile", `${root}/a.md`);
    const listing = disk.snapshot();
    await vi.waitFor(() => expect(fs.calls.some((call) => call.op === "readFile")).toBe(true), { timeout: 5_000 });
    fs.setText(`${root}/a.md`, "otro");
    release();
    await expect(listing).rejects.toThrow("El archivo cambió mientras se leía. Se volverá a intentar.");
  });

  it("reads folders 64 levels deep and sets aside one more with all it holds, telling which", async () => {
    const deep = (levels: number) => Array.from({ length: levels }, (_, index) => `n${index}`).join("/");
    const tooDeep: string[] = [];
    const { disk } = setUp(
      { [`${deep(64)}/fondo.md`]: "x", [`${deep(66)}/abajo.md`]: "x", "Plan.md": "p" },
      { onTooDeep: (path) => tooDeep.push(path) },
    );
    const paths = (await disk.snapshot()).map((entry) => entry.path);
    expect(paths).toContain(`${deep(64)}/fondo.md`);
    expect(paths).toContain(deep(64));
    expect(paths).toContain("Plan.md");
    expect(paths.filter((path) => path.startsWith(deep(65)))).toEqual([]);
    expect(tooDeep).toEqual([deep(65)]);
    // The cloud's entries are taken by the same rule.
    expect([disk.accepts(deep(64), "folder"), disk.accepts(`${deep(64)}/fondo.md`, "file")]).toEqual([true, true]);
    expect([disk.accepts(deep(65), "folder"), disk.accepts(`${deep(65)}/abajo.md`, "file")]).toEqual([false, false]);
  });

  it("lists a file above the cap without a digest, and refuses to read it", async () => {
    const { disk, reads } = setUp({ "justo.md": "0123456789", "grande.md": "0123456789A" }, { maxFileBytes: 10 });
    const listed = await disk.snapshot();
    expect(listed.find((entry) => entry.path === "justo.md")?.sha256).toHaveLength(64);
    const large = listed.find((entry) => entry.path === "grande.md");
    expect(large).toMatchObject({ size: 11 });
    expect(large).not.toHaveProperty("sha256");
    expect(reads()).toEqual(["justo.md"]);
    await expect(disk.read("grande.md")).rejects.toBeInstanceOf(FileTooLargeError);
    await expect(disk.read("grande.md")).rejects.toMatchObject({ status: 413 });
  });

  it("hashes a file again only when its stat record changed", async () => {
    const { fs, disk, reads } = setUp({ "a.md": "uno", "b.md": "dos" });
    await disk.snapshot();
    await disk.snapshot();
    expect(reads()).toEqual(["a.md", "b.md"]);
    fs.setText(`${root}/a.md`, "tre");
    const listed = await disk.snapshot();
    expect(reads()).toEqual(["a.md", "b.md", "a.md"]);
    expect(listed[0]?.sha256).toBe(await sha256Hex(text("tre")));
    disk.invalidate("b.md");
    await disk.snapshot();
    expect(reads()).toEqual(["a.md", "b.md", "a.md", "b.md"]);
  });

  it("fails when the notes folder is gone or is a link", async () => {
    const { fs, disk } = setUp({});
    fs.delete(root);
    await expect(disk.snapshot()).rejects.toThrow("La carpeta de notas ya no está disponible.");
    fs.makeFolder("/home/ana/real");
    fs.link(root, "/home/ana/real");
    await expect(disk.snapshot()).rejects.toThrow("La carpeta de notas ya no está disponible.");
  });
});

describe("read", () => {
  it("refuses paths that are not mirrorable or not copy paths", async () => {
    const { disk } = setUp({ "suelto.pdf": "x" });
    await expect(disk.read("suelto.pdf")).rejects.toThrow("Ese archivo no pertenece a las notas ni sus adjuntos.");
    await expect(disk.read("../x.md")).rejects.toThrow("La ruta de la copia no es válida.");
    await expect(disk.read("falta.md")).rejects.toThrow();
  });

  it("fails when the file changes while it is read", async () => {
    const { fs, disk } = setUp({ "a.md": "uno" });
    const release = fs.hold("readFile", `${root}/a.md`);
    const reading = disk.read("a.md");
    await vi.waitFor(() => expect(fs.calls.some((call) => call.op === "readFile")).toBe(true), { timeout: 5_000 });
    fs.setText(`${root}/a.md`, "otro");
    release();
    await expect(reading).rejects.toThrow("El archivo cambió mientras se leía. Se volverá a intentar.");
  });
});

describe("write", () => {
  it("creates a new file only where nothing is, and replaces only the expected version", async () => {
    const { fs, disk } = setUp({ "a.md": "uno" });
    const [a] = await disk.snapshot();
    // Something appeared where the engine expected nothing
    expect(await disk.write("a.md", text("nube"), 5, undefined)).toBe(false);
    // The engine expected another digest
    expect(await disk.write("a.md", text("nube"), 5, { ...a!, sha256: "0".repeat(64) })).toBe(false);
    expect(await disk.write("a.md", text("nube"), 5, { ...a!, mtime: a!.mtime + 1 })).toBe(false);
    expect(fs.text(`${root}/a.md`)).toBe("uno");
    expect(await disk.write("a.md", text("nube"), 5, a)).toBe(true);
    expect(fs.text(`${root}/a.md`)).toBe("nube");
    expect(await disk.write("nueva.md", text("n"), 6, undefined)).toBe(true);
    expect(fs.calls.filter((call) => call.op === "writeFile").map((call) => call.createNew ?? false)).toEqual([
      false,
      true,
    ]);
  });

  it("answers false when the page refuses the path, at any of its three questions", async () => {
    for (let refuseAt = 1; refuseAt <= 3; refuseAt++) {
      let asked = 0;
      const { fs, disk } = setUp({ "a.md": "uno" }, { canWrite: () => ++asked !== refuseAt });
      const [a] = await disk.snapshot();
      expect(await disk.write("a.md", text("nube"), 5, a)).toBe(false);
      expect(fs.text(`${root}/a.md`)).toBe("uno");
    }
  });

  it("reports the cloud time of what it wrote until the file changes", async () => {
    const cloudTime = 1_600_000_000_000;
    const written: string[] = [];
    const { fs, disk } = setUp(
      {},
      { onWrite: async (path, bytes) => void written.push(`${path}=${new TextDecoder().decode(bytes)}`) },
    );
    expect(await disk.write("Clases.md", text("nube"), cloudTime, undefined)).toBe(true);
    expect(written).toEqual([`${root}/Clases.md=nube`]);
    expect((await disk.entry("Clases.md"))?.mtime).toBe(cloudTime);
    expect((await disk.snapshot())[0]?.mtime).toBe(cloudTime);
    fs.setText(`${root}/Clases.md`, "editada");
    const own = fs.mtimeOf(`${root}/Clases.md`);
    expect((await disk.snapshot())[0]?.mtime).toBe(own);
  });

  it("checks its arguments before touching the disk", async () => {
    const { fs, disk } = setUp({}, { maxFileBytes: 2 });
    await expect(disk.write("x.pdf", text("a"), 1, undefined)).rejects.toThrow(
      "Ese archivo no pertenece a las notas ni sus adjuntos.",
    );
    await expect(disk.write("x.md", text("a"), Number.NaN, undefined)).rejects.toThrow(
      "La fecha de la copia no es válida.",
    );
    await expect(disk.write("x.md", text("abc"), 1, undefined)).rejects.toBeInstanceOf(FileTooLargeError);
    expect(fs.calls).toEqual([]);
  });
});

describe("ensureFolder", () => {
  it("makes missing folders one level at a time and refuses a file in the way", async () => {
    const { fs, disk } = setUp({ a: "soy un archivo" });
    await disk.ensureFolder("Clases/2024");
    expect(fs.has(`${root}/Clases/2024`)).toBe(true);
    await expect(disk.ensureFolder("a/b")).rejects.toThrow("Ya hay un archivo donde iría la carpeta de la copia.");
    const before = fs.calls.length;
    await disk.ensureFolder("");
    expect(fs.calls.slice(before).map((call) => call.op)).toEqual(["lstat"]);
  });

  it("makes no folder the page refuses", async () => {
    const { fs, disk } = setUp({}, { canWrite: () => false });
    await expect(disk.ensureFolder("Clases")).rejects.toThrow("La carpeta de notas cambió. Se volverá a intentar.");
    expect(fs.has(`${root}/Clases`)).toBe(false);
  });
});

describe("exclusive", () => {
  it("runs every single-path operation as a task, and the snapshot outside", async () => {
    const tasks: number[] = [];
    const exclusive = <T>(task: () => Promise<T>) => {
      tasks.push(tasks.length);
      return task();
    };
    const { disk } = setUp({ "a.md": "uno" }, { exclusive });
    const [a] = await disk.snapshot();
    expect(tasks).toHaveLength(0);
    await disk.entry("a.md");
    await disk.read("a.md");
    await disk.write("a.md", text("dos"), 1, a);
    await disk.ensureFolder("x");
    expect(tasks).toHaveLength(4);
  });
});

describe("entry", () => {
  it("describes a folder, a mirrorable file or nothing, always hashing afresh", async () => {
    const { disk, reads } = setUp({ "a.md": "uno", "Clases/x.pdf": "p" });
    await disk.snapshot();
    expect(await disk.entry("a.md")).toMatchObject({ kind: "file", sha256: await sha256Hex(text("uno")) });
    expect(reads()).toEqual(["a.md", "a.md"]);
    expect(await disk.entry("Clases")).toMatchObject({ kind: "folder" });
    expect(await disk.entry("Clases/x.pdf")).toBeUndefined();
    expect(await disk.entry("falta/x.md")).toBeUndefined();
  });
});
