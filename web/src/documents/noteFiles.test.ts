// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { isProvisionalPath } from "./changeBus";
import { listingPartSize, NotTextFileError } from "./noteFiles";
import { shellNoteFiles } from "./noteFilesPort";
import { outsideShellNoteFiles } from "./outsideShell";
import { setUpDocuments, type DocumentsHarness } from "./testing/documentsHarness";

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
    await expect(shellNoteFiles().writeBackupFile("b.json", "{}")).resolves.toBe(`${appData}/respaldos/b.json`);
    expect(shell.calls).toEqual([
      { cmd: "plugin:path|resolve_directory", args: { directory: "appData" } },
      { cmd: "plugin:fs|exists", args: { path: `${appData}/respaldos` } },
      { cmd: "plugin:fs|mkdir", args: { path: `${appData}/respaldos`, recursive: true } },
      { cmd: "plugin:fs|write_text_file", args: { path: `${appData}/respaldos/b.json`, data: "{}" } },
    ]);
  });

  it("writes into an existing folder without making it", async () => {
    shell = disk(true);
    await shellNoteFiles().writeBackupFile("b.json", "{}");
    expect(shell.calls.map((call) => call.cmd)).not.toContain("plugin:fs|mkdir");
  });

  it("passes a write failure on", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "plugin:fs|write_text_file") throw "No space left on device (os error 28)";
      return cmd === "plugin:path|resolve_directory" ? appData : true;
    });
    await expect(shellNoteFiles().writeBackupFile("b.json", "{}")).rejects.toBe(
      "No space left on device (os error 28)",
    );
  });

  it("answers null outside the shell", async () => {
    await expect(outsideShellNoteFiles().writeBackupFile("b.json", "{}")).resolves.toBeNull();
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
      await expect(page.files.readNoteText(`${notes}/a.md`)).resolves.toBe(text);
    });

    it.each([
      ["a lone invalid byte", [0x61, 0xff, 0x62]],
      ["a NUL byte", [0x61, 0x00, 0x62]],
    ])("refuses %s with the «NAME» sentence", async (_, bytes) => {
      page = setUpDocuments();
      page.fs.setBytes(`${notes}/Clase.md`, new Uint8Array(bytes));
      const failure = await page.files.readNoteText(`${notes}/Clase.md`).catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(NotTextFileError);
      expect((failure as NotTextFileError).message).toBe(
        "«Clase.md» no está en un formato de texto que Corvela Tessaro lea",
      );
      expect((failure as NotTextFileError).path).toBe(`${notes}/Clase.md`);
    });

    it("writes the whole file in one replacing write and announces it unless told not to", async () => {
      page = setUpDocuments({ [`${notes}/a.md`]: "viejo" });
      await page.files.writeNoteText(`${notes}/a.md`, "nuevo");
      await page.files.writeNoteText(`${notes}/a.md`, "otra vez", false);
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
      const made = [
        await page.files.createNote(notes),
        await page.files.createNote(notes),
        await page.files.createNote(notes),
      ];
      expect(made).toEqual([`${notes}/Sin título.md`, `${notes}/Sin título 2.md`, `${notes}/Sin título 3.md`]);
      expect(page.events.map((e) => e.kind)).toEqual(["changed", "changed", "changed"]);
    });

    it("announces nothing for a provisional entry and leaves no provisional path when it fails", async () => {
      page = setUpDocuments();
      page.fs.makeFolder(notes);
      const folder = await page.files.createFolder(notes, undefined, { provisional: true });
      expect(folder).toBe(`${notes}/Carpeta nueva`);
      expect(isProvisionalPath(`${folder}/x.md`)).toBe(true);
      page.fs.fail("writeTextFile", `${notes}/Sin título.md`, "Permission denied (os error 13)");
      await expect(page.files.createNote(notes, undefined, { provisional: true })).rejects.toBe(
        "Permission denied (os error 13)",
      );
      expect(isProvisionalPath(`${notes}/Sin título.md`)).toBe(false);
      expect(page.events).toEqual([]);
    });

    it("chooses another name when another writer took the chosen one meanwhile", async () => {
      page = setUpDocuments();
      page.fs.makeFolder(notes);
      const release = page.fs.hold("writeTextFile", `${notes}/Plan.md`);
      const creating = page.files.createNoteWithText(notes, "Plan", "mío");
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
      await page.files.renameEntry(`${notes}/nota.md`, `${notes}/Nota.md`);
      expect(page.fs.files()).toEqual([`${notes}/Nota.md`]);
      const renames = page.fs.calls.filter((c) => c.op === "rename");
      expect(renames).toHaveLength(2);
      expect(renames[0]!.to).toMatch(/^\/home\/ana\/Notas\/nota\.md\.corvela-[0-9a-z]+$/);
    });

    it("puts the entry back when another entry has the new name in another case", async () => {
      page = setUpDocuments({ [`${notes}/nota.md`]: "mía", [`${notes}/Nota.md`]: "otra" });
      await expect(page.files.renameEntry(`${notes}/nota.md`, `${notes}/Nota.md`)).rejects.toThrow(
        "Ya hay algo con ese nombre ahí.",
      );
      expect(page.fs.text(`${notes}/nota.md`)).toBe("mía");
      expect(page.fs.text(`${notes}/Nota.md`)).toBe("otra");
      expect(page.fs.files()).toHaveLength(2);
    });

    it("refuses a name that is taken", async () => {
      page = setUpDocuments({ [`${notes}/a.md`]: "a", [`${notes}/b.md`]: "b" });
      await expect(page.files.renameEntry(`${notes}/a.md`, `${notes}/b.md`)).rejects.toThrow(
        "Ya hay algo con ese nombre ahí.",
      );
    });
  });

  describe("listings", () => {
    it("reads a long folder in parts, keeping once a name that a change between parts brought twice", async () => {
      const names = Array.from({ length: listingPartSize + 5 }, (_, n) => `n${n}.md`);
      const entry = (name: string) => ({ name, isDirectory: false, isFile: true, isSymlink: false });
      const shell = installFakeShell((cmd, args) => {
        if (cmd !== "plugin:fs|read_dir") return null;
        const { offset, limit } = args as { offset: number; limit: number };
        // Before the second part a note comes in at the front, moving every entry one place on.
        const now = offset === 0 ? names : ["nuevo.md", ...names];
        return now.slice(offset, offset + limit).map(entry);
      });
      try {
        const listed = (await shellNoteFiles().listFolder(notes)).map((e) => e.name);
        expect(listed).toHaveLength(names.length);
        expect(new Set(listed)).toEqual(new Set(names));
        expect(listed.slice(0, 3)).toEqual(["n0.md", "n1.md", "n2.md"]);
        expect(shell.calls.map((call) => call.args)).toEqual([
          { path: notes, offset: 0, limit: listingPartSize },
          { path: notes, offset: listingPartSize, limit: listingPartSize },
        ]);
      } finally {
        shell.uninstall();
      }
    });

    it("lists several folders in one call, a long one's later parts apart, each failure in its place", async () => {
      const entry = (name: string) => ({ name, isDirectory: false, isFile: true, isSymlink: false });
      const long = Array.from({ length: listingPartSize + 2 }, (_, n) => `n${n}.md`);
      const shell = installFakeShell((cmd, args) => {
        if (cmd !== "plugin:fs|read_dir") return null;
        const { path, paths, offset, limit } = args as {
          path?: string;
          paths?: string[];
          offset: number;
          limit: number;
        };
        const listing = (dir: string) =>
          (dir === `${notes}/larga` ? long : ["b 10.md", "b 9.md", ".oculta.md"])
            .slice(offset, offset + limit)
            .map(entry);
        if (path !== undefined) return listing(path);
        return paths!.map((dir) =>
          dir === `${notes}/falta` ? { error: "No such file or directory (os error 2)" } : { entries: listing(dir) },
        );
      });
      try {
        const [short, missing, larga] = await shellNoteFiles().listFolders([
          `${notes}/corta`,
          `${notes}/falta`,
          `${notes}/larga`,
        ]);
        expect(short).toEqual([
          { name: "b 9.md", path: `${notes}/corta/b 9.md`, isDir: false },
          { name: "b 10.md", path: `${notes}/corta/b 10.md`, isDir: false },
        ]);
        expect(missing).toBe("No such file or directory (os error 2)");
        expect((larga as { name: string }[]).map((e) => e.name)).toEqual(
          [...long].sort((a, b) => a.localeCompare(b, undefined, { numeric: true })),
        );
        expect(shell.calls.map((call) => call.args)).toEqual([
          { paths: [`${notes}/corta`, `${notes}/falta`, `${notes}/larga`], offset: 0, limit: listingPartSize },
          { path: `${notes}/larga`, offset: listingPartSize, limit: listingPartSize },
        ]);
      } finally {
        shell.uninstall();
      }
    });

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
      expect((await page.files.listFolder(notes)).map((e) => e.name)).toEqual([
        "Zeta",
        "Alfa.md",
        "Clase 2.md",
        "Clase 10.md",
        "notas.TXT",
      ]);
    });

    it("lists the flat list up to its limit, without following a linked folder, inside attachment folders", async () => {
      const files: Record<string, string> = { [`${notes}/a_files/dentro.md`]: "" };
      for (let i = 0; i < 1005; i++) files[`${notes}/muchas/n${i}.md`] = "";
      page = setUpDocuments(files);
      page.fs.makeFolder("/otra");
      page.fs.setText("/otra/afuera.md", "");
      page.fs.link(`${notes}/enlace`, "/otra");
      const all = await page.files.listNotesFlat(notes);
      expect(all).toContain(`${notes}/a_files/dentro.md`);
      expect(all.some((p) => p.includes("afuera"))).toBe(false);
      expect(await page.files.listNotesFlat(notes, 0, 1000)).toHaveLength(1000);
    });

    it("never lists or counts the temporary files of interrupted writes", async () => {
      const leftovers = [".Clase.md.tessaro-tmp-0a1b2c3d", ".notas.txt.tessaro-tmp-ff", ".x.tessaro-tmp-12"];
      const files: Record<string, string> = { [`${notes}/Clase.md`]: "", [`${notes}/sub/b.md`]: "" };
      for (const name of leftovers) {
        files[`${notes}/${name}`] = "";
        files[`${notes}/sub/${name}`] = "";
        files[`${notes}/solo/${name}`] = "";
      }
      page = setUpDocuments(files);
      expect((await page.files.listFolder(notes)).map((e) => e.name)).toEqual(["solo", "sub", "Clase.md"]);
      expect(await page.files.listNotesFlat(notes)).toEqual(
        expect.arrayContaining([`${notes}/Clase.md`, `${notes}/sub/b.md`]),
      );
      expect(await page.files.listNotesFlat(notes)).toHaveLength(2);
      expect((await page.files.listNoteTree(notes)).map((n) => n.name)).toEqual(["sub", "Clase.md"]);
    });

    it("builds the tree seven levels deep, leaving out folders without notes", async () => {
      const six = `${notes}/n1/n2/n3/n4/n5/n6`;
      page = setUpDocuments({
        [`${six}/seis.md`]: "",
        [`${six}/n7/siete.md`]: "",
        [`${notes}/vacía/foto.png`]: "",
        [`${notes}/b.md`]: "",
      });
      const tree = await page.files.listNoteTree(notes);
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
      await expect(page.files.linkTargetExists("/otra/a.md")).rejects.toBe("forbidden path: /otra/a.md");
      window.__CORVELA_VENTANA__ = { carpeta: notes };
      try {
        await expect(page.files.linkTargetExists("/otra/a.md")).resolves.toBe(true);
        await expect(page.files.linkTargetExists("/otra/a.png")).rejects.toBe("forbidden path: /otra/a.png");
      } finally {
        delete window.__CORVELA_VENTANA__;
      }
    });
  });
});
