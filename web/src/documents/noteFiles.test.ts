import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { attachFiles, prepareLinkTarget } from "./attachments";
import { importDroppedItems, type DroppedEntry } from "./droppedItems";
import { isProvisionalPath } from "./changeBus";
import {
  createFolder,
  createNote,
  createNoteWithText,
  linkTargetExists,
  listFolder,
  listNoteTree,
  listNotesFlat,
  NotTextFileError,
  readNoteText,
  renameEntry,
  writeBackupFile,
  writeNoteText,
} from "./noteFiles";
import { desktop, setUpDocuments, type DocumentsHarness } from "./testing/documentsHarness";
import { explainWriteError } from "./writeErrors";

const appData = "/home/ana/.local/share/com.corvela.tessaro";
const notes = "/home/ana/Notas";

describe("writeBackupFile", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  function disk(folderExists: boolean): FakeShell {
    return installFakeShell((cmd) => {
      if (cmd === "plugin:path|resolve_directory") return appData;
      if (cmd === "plugin:fs|exists") return folderExists;
      return null;
    });
  }

  it("makes a missing respaldos folder with its parents before writing", async () => {
    shell = disk(false);
    await expect(writeBackupFile("b.json", "{}")).resolves.toBe(`${appData}/respaldos/b.json`);
    expect(shell.calls).toEqual([
      { cmd: "plugin:path|resolve_directory", args: { directory: "appData" } },
      { cmd: "plugin:fs|exists", args: { path: `${appData}/respaldos` } },
      { cmd: "plugin:fs|mkdir", args: { path: `${appData}/respaldos`, recursive: true } },
      { cmd: "plugin:fs|write_text_file", args: { path: `${appData}/respaldos/b.json`, data: "{}" } },
    ]);
  });

  it("writes into an existing folder without making it", async () => {
    shell = disk(true);
    await writeBackupFile("b.json", "{}");
    expect(shell.calls.map((call) => call.cmd)).not.toContain("plugin:fs|mkdir");
  });

  it("passes a write failure on", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "plugin:fs|write_text_file") throw "No space left on device (os error 28)";
      return cmd === "plugin:path|resolve_directory" ? appData : true;
    });
    await expect(writeBackupFile("b.json", "{}")).rejects.toBe("No space left on device (os error 28)");
  });

  it("answers null outside the shell", async () => {
    await expect(writeBackupFile("b.json", "{}")).resolves.toBeNull();
  });
});

describe("the note files layer", () => {
  let page: DocumentsHarness;
  afterEach(() => page.tearDown());

  describe("reading and writing note text", () => {
    it.each([
      ["valid UTF-8 holding an encoded U+FFFD", [0x61, 0xef, 0xbf, 0xbd, 0x62], "a\uFFFDb"],
      ["a leading byte-order mark", [0xef, 0xbb, 0xbf, 0x68, 0x6f, 0x6c, 0x61], "hola"],
    ])("opens %s", async (_, bytes, text) => {
      page = setUpDocuments();
      page.fs.setBytes(`${notes}/a.md`, new Uint8Array(bytes));
      await expect(readNoteText(`${notes}/a.md`)).resolves.toBe(text);
    });

    it.each([
      ["a lone invalid byte", [0x61, 0xff, 0x62]],
      ["a NUL byte", [0x61, 0x00, 0x62]],
    ])("refuses %s with the «NAME» sentence", async (_, bytes) => {
      page = setUpDocuments();
      page.fs.setBytes(`${notes}/Clase.md`, new Uint8Array(bytes));
      const failure = await readNoteText(`${notes}/Clase.md`).catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(NotTextFileError);
      expect((failure as NotTextFileError).message).toBe("«Clase.md» no está en un formato de texto que Corvela Tessaro lea");
      expect((failure as NotTextFileError).path).toBe(`${notes}/Clase.md`);
    });

    it("writes the whole file in one replacing write and announces it unless told not to", async () => {
      page = setUpDocuments({ [`${notes}/a.md`]: "viejo" });
      await writeNoteText(`${notes}/a.md`, "nuevo");
      await writeNoteText(`${notes}/a.md`, "otra vez", false);
      expect(page.fs.calls.filter((c) => c.op !== "exists")).toEqual([
        { op: "writeTextFile", path: `${notes}/a.md`, text: "nuevo" },
        { op: "writeTextFile", path: `${notes}/a.md`, text: "otra vez" },
      ]);
      expect(page.events).toEqual([{ kind: "changed", path: `${notes}/a.md` }]);
    });
  });

  describe("new entries", () => {
    it("numbers new notes: Sin título, Sin título 2, Sin título 3", async () => {
      page = setUpDocuments();
      page.fs.makeFolder(notes);
      const made = [await createNote(notes), await createNote(notes), await createNote(notes)];
      expect(made).toEqual([`${notes}/Sin título.md`, `${notes}/Sin título 2.md`, `${notes}/Sin título 3.md`]);
      expect(page.events.map((e) => e.kind)).toEqual(["changed", "changed", "changed"]);
    });

    it("announces nothing for a provisional entry and leaves no provisional path when it fails", async () => {
      page = setUpDocuments();
      page.fs.makeFolder(notes);
      const folder = await createFolder(notes, undefined, { provisional: true });
      expect(folder).toBe(`${notes}/Carpeta nueva`);
      expect(isProvisionalPath(`${folder}/x.md`)).toBe(true);
      page.fs.fail("writeTextFile", `${notes}/Sin título.md`, "Permission denied (os error 13)");
      await expect(createNote(notes, undefined, { provisional: true })).rejects.toBe("Permission denied (os error 13)");
      expect(isProvisionalPath(`${notes}/Sin título.md`)).toBe(false);
      expect(page.events).toEqual([]);
    });

    it("chooses another name when another writer took the chosen one meanwhile", async () => {
      page = setUpDocuments();
      page.fs.makeFolder(notes);
      const release = page.fs.hold("writeTextFile", `${notes}/Plan.md`);
      const creating = createNoteWithText(notes, "Plan", "mío");
      await vi.waitFor(() => expect(page.fs.calls.some((c) => c.op === "writeTextFile")).toBe(true));
      page.fs.setText(`${notes}/Plan.md`, "ajeno");
      release();
      await expect(creating).resolves.toBe(`${notes}/Plan 2.md`);
      expect(page.fs.text(`${notes}/Plan.md`)).toBe("ajeno");
      expect(page.fs.text(`${notes}/Plan 2.md`)).toBe("mío");
    });
  });

  describe("renameEntry", () => {
    it("changes only the letter case through a temporary name", async () => {
      page = setUpDocuments({ [`${notes}/nota.md`]: "x" });
      await renameEntry(`${notes}/nota.md`, `${notes}/Nota.md`);
      expect(page.fs.files()).toEqual([`${notes}/Nota.md`]);
      const renames = page.fs.calls.filter((c) => c.op === "rename");
      expect(renames).toHaveLength(2);
      expect(renames[0]!.to).toMatch(/^\/home\/ana\/Notas\/nota\.md\.corvela-[0-9a-z]+$/);
    });

    it("puts the entry back when another entry has the new name in another case", async () => {
      page = setUpDocuments({ [`${notes}/nota.md`]: "mía", [`${notes}/Nota.md`]: "otra" });
      await expect(renameEntry(`${notes}/nota.md`, `${notes}/Nota.md`)).rejects.toThrow("Ya hay algo con ese nombre ahí.");
      expect(page.fs.text(`${notes}/nota.md`)).toBe("mía");
      expect(page.fs.text(`${notes}/Nota.md`)).toBe("otra");
      expect(page.fs.files()).toHaveLength(2);
    });

    it("refuses a name that is taken", async () => {
      page = setUpDocuments({ [`${notes}/a.md`]: "a", [`${notes}/b.md`]: "b" });
      await expect(renameEntry(`${notes}/a.md`, `${notes}/b.md`)).rejects.toThrow("Ya hay algo con ese nombre ahí.");
    });
  });

  describe("listings", () => {
    it("lists folders first, then notes in numeric order, hiding attachments and dot entries", async () => {
      page = setUpDocuments({
        [`${notes}/Clase 10.md`]: "",
        [`${notes}/Clase 2.md`]: "",
        [`${notes}/Alfa.md`]: "",
        [`${notes}/notas.TXT`]: "",
        [`${notes}/foto.png`]: "",
        [`${notes}/.oculto.md`]: "",
        [`${notes}/clase_files/a.png`]: "",
        [`${notes}/Zeta/x.md`]: "",
      });
      expect((await listFolder(notes)).map((e) => e.name)).toEqual(["Zeta", "Alfa.md", "Clase 2.md", "Clase 10.md", "notas.TXT"]);
    });

    it("lists the flat list up to its limit, without following a linked folder, inside attachment folders", async () => {
      const files: Record<string, string> = { [`${notes}/a_files/dentro.md`]: "" };
      for (let i = 0; i < 1005; i++) files[`${notes}/muchas/n${i}.md`] = "";
      page = setUpDocuments(files);
      page.fs.makeFolder("/otra");
      page.fs.setText("/otra/afuera.md", "");
      page.fs.link(`${notes}/enlace`, "/otra");
      const all = await listNotesFlat(notes);
      expect(all).toContain(`${notes}/a_files/dentro.md`);
      expect(all.some((p) => p.includes("afuera"))).toBe(false);
      expect(await listNotesFlat(notes, 0, 1000)).toHaveLength(1000);
    });

    it("builds the tree seven levels deep, leaving out folders without notes", async () => {
      const six = `${notes}/n1/n2/n3/n4/n5/n6`;
      page = setUpDocuments({ [`${six}/seis.md`]: "", [`${six}/n7/siete.md`]: "", [`${notes}/vacía/foto.png`]: "", [`${notes}/b.md`]: "" });
      const tree = await listNoteTree(notes);
      expect(tree.map((n) => n.name)).toEqual(["n1", "b.md"]);
      let node = tree[0]!;
      const chain = [node.name];
      while (node.children?.[0]?.isDir) {
        node = node.children[0];
        chain.push(node.name);
      }
      expect(chain).toEqual(["n1", "n2", "n3", "n4", "n5", "n6"]);
      expect(node.children!.map((c) => c.name)).toEqual(["seis.md"]);
    });

    it("assumes a note outside a folder window's scope exists", async () => {
      page = setUpDocuments();
      page.fs.scopes = [notes];
      await expect(linkTargetExists("/otra/a.md")).rejects.toBe("forbidden path: /otra/a.md");
      window.__CORVELA_VENTANA__ = { carpeta: notes };
      try {
        await expect(linkTargetExists("/otra/a.md")).resolves.toBe(true);
        await expect(linkTargetExists("/otra/a.png")).rejects.toBe("forbidden path: /otra/a.png");
      } finally {
        delete window.__CORVELA_VENTANA__;
      }
    });
  });

  describe("attachFiles", () => {
    const file = (name: string, text = name) => ({ name, arrayBuffer: async () => new TextEncoder().encode(text).buffer as ArrayBuffer });

    it("gives taken names a number, keeps a dot name whole and names an empty one archivo", async () => {
      page = setUpDocuments({ [`${notes}/Clase.md`]: "", [`${notes}/Clase_files/foto.png`]: "vieja" });
      const attached = await attachFiles(`${notes}/Clase.md`, [file("foto.png"), file("C:\\fotos\\foto.png"), file(".env"), file("\u0001\u0002")]);
      expect(attached.map((a) => a.name)).toEqual(["foto (2).png", "foto (3).png", ".env", "archivo"]);
      expect(page.fs.text(`${notes}/Clase_files/foto.png`)).toBe("vieja");
      expect(page.events).toEqual(attached.map((a) => ({ kind: "changed", path: a.path })));
    });

    it("removes what it wrote when a file fails, and announces nothing", async () => {
      page = setUpDocuments({ [`${notes}/Clase.md`]: "" });
      page.fs.fail("writeFile", `${notes}/Clase_files/b.png`, "No space left on device (os error 28)");
      await expect(attachFiles(`${notes}/Clase.md`, [file("a.png"), file("b.png")])).rejects.toBe("No space left on device (os error 28)");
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
      await expect(prepareLinkTarget(`${notes}/Clase.md`, `${notes}/Otra.md`)).resolves.toBe(`${notes}/Otra.md`);
      await expect(prepareLinkTarget(`${notes}/Clase.md`, `${notes}/Clase_files/ya.png`)).resolves.toBe(`${notes}/Clase_files/ya.png`);
      await expect(prepareLinkTarget(`${notes}/Clase.md`, `${desktop}/foto.png`)).resolves.toBe(`${notes}/Clase_files/foto.png`);
      expect(page.fs.text(`${notes}/Clase_files/foto.png`)).toBe("foto");
    });

    it("refuses a missing target and a note outside the home folder", async () => {
      page = setUpDocuments({ "/srv/Clase.md": "", [`${desktop}/foto.png`]: "" });
      await expect(prepareLinkTarget("/srv/Clase.md", `${desktop}/nada.png`)).rejects.toThrow("No encontré el archivo de destino.");
      await expect(prepareLinkTarget("/srv/Clase.md", `${desktop}/foto.png`)).rejects.toThrow(
        "Guardá la nota en tu carpeta de usuario para poder abrir sus adjuntos.",
      );
    });
  });

  describe("importDroppedItems", () => {
    function folderEntry(name: string, children: DroppedEntry[]): DroppedEntry {
      return {
        name,
        isFile: false,
        isDirectory: true,
        createReader() {
          let given = false;
          return {
            readEntries(success) {
              // Two batches, then the empty one that ends the listing.
              if (given) return success([]);
              given = true;
              success(children);
            },
          };
        },
      };
    }
    function fileEntry(name: string): DroppedEntry {
      return {
        name,
        isFile: true,
        isDirectory: false,
        file: (success) => success({ name, arrayBuffer: async () => new TextEncoder().encode(name).buffer as ArrayBuffer }),
      };
    }

    it("copies a folder tree down to depth 9, skips non-notes and numbers a taken name", async () => {
      page = setUpDocuments({ [`${notes}/Plan.md`]: "mío" });
      let tree = folderEntry("d10", [fileEntry("hondo.md")]);
      for (let depth = 9; depth >= 0; depth--) tree = folderEntry(`d${depth}`, [tree, fileEntry(`n${depth}.md`)]);
      const items = [tree, fileEntry("Plan.md"), fileEntry("foto.png"), fileEntry(".oculto.md")].map((entry) => ({ webkitGetAsEntry: () => entry }));
      const result = await importDroppedItems(notes, items, []);
      expect(result).toEqual({ copied: 11, skipped: 1, paths: [`${notes}/d0`, `${notes}/Plan 2.md`] });
      const deepest = page.fs.files(notes).filter((p) => p.includes("/d9/"));
      expect(deepest).toEqual([`${notes}/d0/d1/d2/d3/d4/d5/d6/d7/d8/d9/n9.md`]);
      expect(page.fs.text(`${notes}/Plan.md`)).toBe("mío");
    });

    it("takes the plain files when the drop has no entries", async () => {
      page = setUpDocuments();
      page.fs.makeFolder(notes);
      const files = [{ name: "a.md", arrayBuffer: async () => new ArrayBuffer(0) }];
      await expect(importDroppedItems(notes, [{}], files)).resolves.toEqual({ copied: 1, skipped: 0, paths: [`${notes}/a.md`] });
    });
  });

  describe("explainWriteError", () => {
    const linuxAgent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
    const windowsAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";
    const macSentence = (name: string) =>
      `macOS no deja escribir en «${name}». Activá Corvela Tessaro en Configuración del Sistema › Privacidad y seguridad › Archivos y carpetas, o elegí otra carpeta.`;

    it.each([
      ["Permission denied (os error 13)", linuxAgent, macSentence("Notas")],
      ["Operation not permitted (os error 1)", linuxAgent, macSentence("Notas")],
      ["Read-only file system (os error 30)", linuxAgent, macSentence("Notas")],
      [
        "Permission denied (os error 13)",
        windowsAgent,
        "Windows no deja escribir en «Notas». Suele ser la protección contra ransomware o el antivirus: permití Corvela Tessaro en Seguridad de Windows › Protección contra ransomware, o elegí otra carpeta.",
      ],
      // Not a matter of permission: the system's own words are shown.
      ["No space left on device (os error 28)", linuxAgent, "No space left on device (os error 28)"],
      ["Input/output error (os error 5)", linuxAgent, "Input/output error (os error 5)"],
      ["No such file or directory (os error 2)", linuxAgent, "No such file or directory (os error 2)"],
      ["Too many open files (os error 130)", linuxAgent, "Too many open files (os error 130)"],
    ])("explains %j on %j", async (text, agent, sentence) => {
      page = setUpDocuments();
      page.fs.makeFolder(notes);
      vi.spyOn(navigator, "userAgent", "get").mockReturnValue(agent);
      await expect(explainWriteError(text, notes)).resolves.toBe(sentence);
      await expect(explainWriteError(new Error(text), notes)).resolves.toBe(sentence);
    });

    it("explains a path outside the scope, in the main window and in a folder window", async () => {
      page = setUpDocuments();
      await expect(explainWriteError("forbidden path: /otra/a.md", "/otra/a.md")).resolves.toBe(
        "Corvela Tessaro no tiene permiso para escribir en «a.md». Elegí una carpeta dentro de tu carpeta personal con «Cambiar de carpeta».",
      );
      window.__CORVELA_VENTANA__ = { carpeta: notes };
      try {
        await expect(explainWriteError("Forbidden Path: /otra", "/otra")).resolves.toBe(
          "Esta ventana solo puede escribir en «Notas» y lo que tiene adentro: «otra» queda afuera.",
        );
      } finally {
        delete window.__CORVELA_VENTANA__;
      }
    });

    it("says a missing folder is missing, even when the error has an os error code", async () => {
      page = setUpDocuments();
      await expect(explainWriteError("Permission denied (os error 13)", `${notes}/Ida`)).resolves.toBe(
        "No encuentro la carpeta «Ida». Puede que la hayan movido o borrado.",
      );
    });
  });
});
