// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CommandArgs } from "../shell/commandTable";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import {
  createSuggestedFolder,
  folderChoice,
  homeFolderRuleText,
  isInsideHome,
  pickFolderInHome,
  setFolderChoice,
} from "./notesFolderChoice";
import { setUpDocuments, type DocumentsHarness } from "./testing/documentsHarness";

const choiceKey = "corvela_editor_carpeta_elegida";

describe("folderChoice", () => {
  beforeEach(() => localStorage.clear());

  it.each<[string, string | null, ReturnType<typeof folderChoice>]>([
    ["unanswered", null, null],
    ["a chosen folder", "elegida", "elegida"],
    ["a postponed question", "despues", "despues"],
    ["another word", "después", null],
    ["another case", "Elegida", null],
    ["an empty text", "", null],
    ["JSON of an answer", '"elegida"', null],
  ])("reads %s", (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(choiceKey, stored);
    expect(folderChoice()).toBe(expected);
  });

  it("stores the answer it is given", () => {
    setFolderChoice("despues");
    expect(folderChoice()).toBe("despues");
    setFolderChoice("elegida");
    expect(localStorage.getItem(choiceKey)).toBe("elegida");
  });

  it("answers that the question was postponed when the storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(folderChoice()).toBe("despues");
  });

  it("ignores a storage that refuses the answer", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => setFolderChoice("elegida")).not.toThrow();
    expect(folderChoice()).toBeNull();
  });
});

describe("isInsideHome", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  function homeIs(home: unknown): void {
    shell = installFakeShell((cmd, args) => {
      if (cmd === "plugin:path|resolve_directory" && args.directory === "home") {
        if (home instanceof Error) throw home;
        return home;
      }
      throw new Error(`unexpected ${cmd}`);
    });
  }

  it.each<[string, unknown, string, boolean]>([
    ["a Windows home in other letter case", "C:\\Users\\Ana", "c:\\users\\ana\\Notas", true],
    ["the Windows home itself", "C:\\Users\\Ana", "C:\\Users\\Ana", true],
    ["a Windows sibling sharing the name's start", "C:\\Users\\Ana", "C:\\Users\\Anabel", false],
    ["a Windows home with a trailing separator, then a forward one", "C:\\Users\\Ana\\", "C:\\Users\\Ana/Notas", true],
    ["another drive", "C:\\Users\\Ana", "D:\\Users\\Ana\\Notas", false],
    ["a network-share home", "\\\\srv\\home\\ana", "\\\\SRV\\Home\\Ana\\Notas", true],
    ["a POSIX home with a trailing separator", "/home/ana/", "/home/ana/notas", true],
    ["a POSIX home in other letter case", "/home/ana/", "/home/ANA/notas", false],
    ["the POSIX home itself, with a trailing separator", "/home/ana", "/home/ana/", true],
    ["a POSIX sibling sharing the name's start", "/home/ana", "/home/anabel", false],
    ["a backslash in a POSIX name is no separator", "/home/ana", "/home/ana\\notas", false],
    ["a folder outside the home", "/home/ana", "/media/usb/notas", false],
    ["a home at the root", "/", "/media/usb/notas", true],
    ["a home the service cannot resolve", new Error("no home"), "/media/usb/notas", true],
    ["an empty home", "", "/media/usb/notas", true],
    ["a home that is no text", 7, "/media/usb/notas", true],
  ])("%s", async (_, home, path, inside) => {
    homeIs(home);
    await expect(isInsideHome(path)).resolves.toBe(inside);
  });

  it("lets everything through outside the desktop shell, where no home can be asked", async () => {
    await expect(isInsideHome("/media/usb/notas")).resolves.toBe(true);
  });
});

describe("choosing a folder", () => {
  let docs: DocumentsHarness;
  let dialogs: Array<CommandArgs<"plugin:dialog|open">>;
  let chosen: Array<string | null>;
  let warn: ReturnType<typeof vi.spyOn>;

  beforeEach(() => {
    docs = setUpDocuments();
    dialogs = [];
    chosen = [];
    docs.commands["plugin:dialog|open"] = (args) => {
      dialogs.push(args);
      return chosen.shift() ?? null;
    };
    warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
  });
  afterEach(() => docs.tearDown());

  it("creates the suggested folder on the Desktop without a dialog", async () => {
    await expect(createSuggestedFolder(docs.files)).resolves.toBe("/home/ana/Escritorio/Corvela-Tessaro");
    expect(docs.fs.has("/home/ana/Escritorio/Corvela-Tessaro")).toBe(true);
    expect(dialogs).toEqual([]);
  });

  it("uses an existing suggested folder unchanged", async () => {
    docs.fs.setText("/home/ana/Escritorio/Corvela-Tessaro/a.md", "hola");
    await expect(createSuggestedFolder(docs.files)).resolves.toBe("/home/ana/Escritorio/Corvela-Tessaro");
    expect(docs.fs.text("/home/ana/Escritorio/Corvela-Tessaro/a.md")).toBe("hola");
    expect(docs.fs.calls.filter((call) => call.op === "mkdir")).toEqual([]);
  });

  it("falls back to the dialog, starting in the Desktop, when the folder cannot be made", async () => {
    docs.fs.fail("mkdir", undefined, "Permission denied (os error 13)");
    chosen.push("/home/ana/Documentos/Notas");
    await expect(createSuggestedFolder(docs.files)).resolves.toBe("/home/ana/Documentos/Notas");
    expect(warn).toHaveBeenCalledWith("No pude crear la carpeta sugerida:", "Permission denied (os error 13)");
    expect(dialogs).toEqual([
      expect.objectContaining({
        directory: true,
        title: "Creá o elegí la carpeta «Corvela-Tessaro» en el Escritorio",
        defaultPath: "/home/ana/Escritorio",
      }),
    ]);
  });

  it("answers null when the fallback dialog is cancelled", async () => {
    docs.fs.fail("mkdir", undefined, "Permission denied (os error 13)");
    await expect(createSuggestedFolder(docs.files)).resolves.toBeNull();
  });

  it("refuses a fallback folder outside the home folder", async () => {
    docs.fs.fail("mkdir", undefined, "Permission denied (os error 13)");
    chosen.push("/media/usb/notas");
    await expect(createSuggestedFolder(docs.files)).rejects.toThrow(homeFolderRuleText);
  });

  it("opens the dialog without a start folder when the Desktop is unknown", async () => {
    docs.shell.uninstall();
    const shell = installFakeShell((cmd, args) => {
      if (cmd === "plugin:path|resolve_directory") {
        if (args.directory === "desktop") throw new Error("no desktop");
        return "/home/ana";
      }
      if (cmd === "plugin:dialog|open") {
        dialogs.push(args);
        return "/home/ana/Notas";
      }
      throw new Error(`unexpected ${cmd}`);
    });
    await expect(createSuggestedFolder(docs.files)).resolves.toBe("/home/ana/Notas");
    expect(dialogs[0]).not.toHaveProperty("defaultPath");
    shell.uninstall();
  });

  it.each<[string, string | null, string | null | Error]>([
    ["a folder inside the home", "/home/ana/Documentos/Notas", "/home/ana/Documentos/Notas"],
    ["the home itself", "/home/ana", "/home/ana"],
    ["a cancelled dialog", null, null],
    ["a folder outside the home", "/srv/notas", new Error(homeFolderRuleText)],
  ])("pickFolderInHome with %s", async (_, answer, expected) => {
    chosen.push(answer);
    const result = pickFolderInHome(docs.files);
    if (expected instanceof Error) await expect(result).rejects.toThrow(expected.message);
    else await expect(result).resolves.toBe(expected);
    expect(dialogs).toEqual([expect.objectContaining({ directory: true, title: "Elegí la carpeta de tus notas" })]);
  });
});
