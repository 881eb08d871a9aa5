// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { setUpDocuments, type DocumentsHarness } from "./testing/documentsHarness";
import { explainReadError, explainWriteError } from "./writeErrors";

const notes = "/home/ana/Notas";

let page: DocumentsHarness;
afterEach(() => page.tearDown());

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
    await expect(explainWriteError(page.files, text, notes)).resolves.toBe(sentence);
    await expect(explainWriteError(page.files, new Error(text), notes)).resolves.toBe(sentence);
  });

  it("explains a path outside the scope, in the main window and in a folder window", async () => {
    page = setUpDocuments();
    await expect(explainWriteError(page.files, "forbidden path: /otra/a.md", "/otra/a.md")).resolves.toBe(
      "Corvela Tessaro no tiene permiso para escribir en «a.md». Elegí una carpeta dentro de tu carpeta personal con «Cambiar de carpeta».",
    );
    window.__CORVELA_VENTANA__ = { carpeta: notes };
    try {
      await expect(explainWriteError(page.files, "Forbidden Path: /otra", "/otra")).resolves.toBe(
        "Esta ventana solo puede escribir en «Notas» y lo que tiene adentro: «otra» queda afuera.",
      );
    } finally {
      delete window.__CORVELA_VENTANA__;
    }
  });

  it("says a missing folder is missing, even when the error has an os error code", async () => {
    page = setUpDocuments();
    await expect(explainWriteError(page.files, "Permission denied (os error 13)", `${notes}/Ida`)).resolves.toBe(
      "No encuentro la carpeta «Ida». Puede que la hayan movido o borrado.",
    );
  });
});

describe("explainReadError", () => {
  const refused = "Corvela Tessaro no tiene permiso para leer ese archivo.";
  it.each([
    ["Permission denied (os error 13)", refused],
    ["Operation not permitted (os error 1)", refused],
    ["forbidden path: /otra/a.md", refused],
    ["Input/output error (os error 5)", "El disco dio un error al leer el archivo."],
    // Nothing a teacher could act on: the sentence before it stands alone, the log keeps the rest.
    ["Too many open files (os error 24)", ""],
    ["Is a directory (os error 21)", ""],
    ["os error 130", ""],
    ["", ""],
  ])("explains %j", (text, sentence) => {
    expect(explainReadError(text)).toBe(sentence);
    expect(explainReadError(new Error(text))).toBe(sentence);
  });
});
