// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { desktop, setUpDocuments, type DocumentsHarness } from "./testing/documentsHarness";

const notes = "/home/ana/Notas";

let page: DocumentsHarness;
afterEach(() => page.tearDown());

describe("attachFiles", () => {
  const file = (name: string, text = name) => ({
    name,
    arrayBuffer: async () => new TextEncoder().encode(text).buffer,
  });

  it("gives taken names a number, keeps a dot name whole and names an empty one archivo", async () => {
    page = setUpDocuments({ [`${notes}/Clase.md`]: "", [`${notes}/Clase_files/foto.png`]: "vieja" });
    const attached = await page.files.attachFiles(`${notes}/Clase.md`, [
      file("foto.png"),
      file("C:\\fotos\\foto.png"),
      file(".env"),
      file("\u0001\u0002"),
    ]);
    expect(attached.map((a) => a.name)).toEqual(["foto (2).png", "foto (3).png", ".env", "archivo"]);
    expect(page.fs.text(`${notes}/Clase_files/foto.png`)).toBe("vieja");
    expect(page.events).toEqual(attached.map((a) => ({ kind: "changed", path: a.path })));
  });

  it("removes what it wrote when a file fails, and announces nothing", async () => {
    page = setUpDocuments({ [`${notes}/Clase.md`]: "" });
    page.fs.fail("writeFile", `${notes}/Clase_files/b.png`, "No space left on device (os error 28)");
    await expect(page.files.attachFiles(`${notes}/Clase.md`, [file("a.png"), file("b.png")])).rejects.toBe(
      "No space left on device (os error 28)",
    );
    expect(page.fs.files(`${notes}/Clase_files`)).toEqual([]);
    expect(page.events).toEqual([]);
  });
});

describe("prepareLinkTarget", () => {
  it("links a note and a file of the attachments folder in place, and copies a file from elsewhere", async () => {
    page = setUpDocuments({
      [`${notes}/Clase.md`]: "",
      [`${notes}/Otra.md`]: "",
      [`${notes}/Clase_files/ya.png`]: "ya",
      [`${desktop}/foto.png`]: "foto",
    });
    await expect(page.files.prepareLinkTarget(`${notes}/Clase.md`, `${notes}/Otra.md`)).resolves.toBe(
      `${notes}/Otra.md`,
    );
    await expect(page.files.prepareLinkTarget(`${notes}/Clase.md`, `${notes}/Clase_files/ya.png`)).resolves.toBe(
      `${notes}/Clase_files/ya.png`,
    );
    await expect(page.files.prepareLinkTarget(`${notes}/Clase.md`, `${desktop}/foto.png`)).resolves.toBe(
      `${notes}/Clase_files/foto.png`,
    );
    expect(page.fs.text(`${notes}/Clase_files/foto.png`)).toBe("foto");
  });

  it("refuses a missing target and a note outside the home folder", async () => {
    page = setUpDocuments({ "/srv/Clase.md": "", [`${desktop}/foto.png`]: "" });
    await expect(page.files.prepareLinkTarget("/srv/Clase.md", `${desktop}/nada.png`)).rejects.toThrow(
      "No encontré el archivo de destino.",
    );
    await expect(page.files.prepareLinkTarget("/srv/Clase.md", `${desktop}/foto.png`)).rejects.toThrow(
      "Guardá la nota en tu carpeta de usuario para poder abrir sus adjuntos.",
    );
  });
});
