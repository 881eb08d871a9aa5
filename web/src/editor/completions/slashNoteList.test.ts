// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { setUpDocuments, type DocumentsHarness } from "../../documents/testing/documentsHarness";
import { listSlashNotes, slashNoteFolders } from "./slashNoteList";

let h: DocumentsHarness | null = null;
afterEach(() => h?.tearDown());

describe("the notes a note command offers", () => {
  // [notes folder, note path, folders listed]
  const cases: [string | null, string | null, string[]][] = [
    ["/home/ana/Notas", "/home/ana/Notas/sub/a.md", ["/home/ana/Notas"]],
    ["/home/ana/Notas", "/home/ana/Notas/a.md", ["/home/ana/Notas"]],
    ["/home/ana/Notas", "/home/ana/Notas viejas/a.md", ["/home/ana/Notas", "/home/ana/Notas viejas"]],
    [null, "/home/ana/Escritorio/a.md", ["/home/ana/Escritorio"]],
    ["/home/ana/Notas", null, ["/home/ana/Notas"]],
    [null, null, []],
  ];
  it.each(cases)("folders for %j and %j", (vault, note, folders) => {
    expect(slashNoteFolders(vault, note)).toEqual(folders);
  });

  it("lists the notes of both folders sorted, without attachments, repeats or the current note", async () => {
    h = setUpDocuments({
      "/home/ana/Notas/b.md": "",
      "/home/ana/Notas/Ábaco.txt": "",
      "/home/ana/Notas/sub/c.markdown": "",
      "/home/ana/Notas/b_files/adjunto.md": "",
      "/home/ana/Notas/foto.png": "",
      "/home/ana/Otras/actual.md": "",
      "/home/ana/Otras/d.md": "",
    });
    expect(await listSlashNotes(h.files, "/home/ana/Notas", "/home/ana/Otras/actual.md")).toEqual([
      "/home/ana/Notas/Ábaco.txt",
      "/home/ana/Notas/b.md",
      "/home/ana/Notas/sub/c.markdown",
      "/home/ana/Otras/d.md",
    ]);
  });
});
