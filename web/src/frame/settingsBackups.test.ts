// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { shellNoteFiles } from "../documents/noteFilesPort";
import { outsideShellNoteFiles } from "../documents/outsideShell";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { collectSettings, defaultBackupMarkerKey, makeSettingsBackup } from "./settingsBackups";

const appData = "/home/ana/.local/share/com.corvela.tessaro";
const backups = `${appData}/respaldos`;

function store(entries: Record<string, string>): void {
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
}

beforeEach(() => localStorage.clear());

describe("collectSettings", () => {
  it.each([
    // The page's own settings, with and without a folder in the key.
    ["corvela_editor_tabs", true],
    ["corvela_editor_ventana_carpeta:/home/ana/Notas", true],
    ["corvela_editor_barra_orden:/home/ana/Notas", true],
    ["corvela_editor_barra_ancho", true],
    ["corvela_editor_skins", true],
    ["corvela_editor_mic_label", true],
    // The prefix needs no separator after it, and is compared with case.
    ["corvela_editorX", true],
    ["Corvela_editor_tabs", false],
    ["CORVELA_EDITOR_TABS", false],
    // Secrets, anywhere in the key and in any case, including inside a folder path.
    ["corvela_editor_session", false],
    ["corvela_editor_TOKEN_cache", false],
    ["corvela_editor_AuthState", false],
    ["corvela_editor_tabs:/home/ana/Authors", false],
    ["corvela_editor_barra_orden:/home/ana/Sesiones-SESSION", false],
    ["corvela_editor_ai", false],
    ["corvela_editor_AI", false],
    ["corvela_editor_ai_modelo", true],
    // Backup markers.
    ["corvela_editor_respaldo_carpetas_y_skins", false],
    ["corvela_editor_respaldo_sin_pestanas", false],
    ["corvela_editor_respaldos", true],
    // Other programs' keys.
    ["corvela-editor-mirror:estado", false],
    ["rq_auth_session", false],
  ])("%s copied: %s", (key, copied) => {
    localStorage.setItem(key, "valor");
    expect(key in collectSettings()).toBe(copied);
  });

  it("keeps texts unparsed, empty texts included, in the storage's order", () => {
    store({ corvela_editor_tabs: '{"a": 1}', corvela_editor_mic_id: "", corvela_editor_skins: "[]" });
    const settings = collectSettings();
    const order = Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i));
    expect(Object.keys(settings)).toEqual(order);
    expect(settings).toEqual({
      corvela_editor_tabs: '{"a": 1}',
      corvela_editor_mic_id: "",
      corvela_editor_skins: "[]",
    });
  });
});

describe("makeSettingsBackup", () => {
  // The backups go through the shell's file service, which the fake shell below answers.
  const noteFiles = shellNoteFiles();
  let shell: FakeShell | undefined;
  let files: Map<string, string>;
  let writeFails: string | null;

  function fakeDisk(): FakeShell {
    return installFakeShell((cmd, args) => {
      switch (cmd) {
        case "plugin:path|resolve_directory":
          return appData;
        case "plugin:fs|exists":
          return false;
        case "plugin:fs|mkdir":
          return null;
        case "plugin:fs|write_text_file":
          if (writeFails) throw writeFails;
          files.set(args.path, args.data);
          return null;
        default:
          throw `unexpected command ${cmd}`;
      }
    });
  }

  beforeEach(() => {
    files = new Map();
    writeFails = null;
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2025-03-04T05:06:07.089Z"));
  });
  afterEach(() => {
    vi.useRealTimers();
    shell?.uninstall();
    shell = undefined;
  });

  it("reads and writes nothing outside the shell", async () => {
    shell = fakeDisk();
    const getItem = vi.spyOn(Storage.prototype, "getItem");
    await makeSettingsBackup(outsideShellNoteFiles(), "1.0.5");
    expect(shell.calls).toEqual([]);
    expect(getItem).not.toHaveBeenCalled();
    expect(localStorage.getItem(defaultBackupMarkerKey)).toBeNull();
  });

  it("writes both backups once on the first start, and nothing on the second", async () => {
    shell = fakeDisk();
    store({ corvela_editor_tabs: "[1]", corvela_editor_session: "secreto" });
    await Promise.all([
      makeSettingsBackup(noteFiles, "1.0.5"),
      makeSettingsBackup(noteFiles, "notas-sin-pestanas", "corvela_editor_respaldo_sin_pestanas"),
    ]);

    const first = `${backups}/antes-de-1.0.5-2025-03-04T05-06-07-089Z.json`;
    const second = `${backups}/antes-de-notas-sin-pestanas-2025-03-04T05-06-07-089Z.json`;
    expect([...files.keys()].sort()).toEqual([first, second]);
    expect(files.get(first)).toBe(
      '{"app":"Corvela Tessaro","antesDe":"1.0.5","creado":"2025-03-04T05:06:07.089Z","datos":{"corvela_editor_tabs":"[1]"}}',
    );
    expect(JSON.parse(files.get(second)!).datos).toEqual({ corvela_editor_tabs: "[1]" });
    expect(localStorage.getItem(defaultBackupMarkerKey)).toBe(
      JSON.stringify({ creado: "2025-03-04T05:06:07.089Z", donde: first }),
    );
    expect(JSON.parse(localStorage.getItem("corvela_editor_respaldo_sin_pestanas")!).donde).toBe(second);

    shell.calls.length = 0;
    vi.setSystemTime(new Date("2025-03-05T00:00:00.000Z"));
    await makeSettingsBackup(noteFiles, "1.0.5");
    await makeSettingsBackup(noteFiles, "notas-sin-pestanas", "corvela_editor_respaldo_sin_pestanas");
    expect(shell.calls).toEqual([]);
    expect(files.size).toBe(2);
  });

  it("writes an empty datos when nothing is stored", async () => {
    shell = fakeDisk();
    await makeSettingsBackup(noteFiles, "1.0.5");
    expect(JSON.parse([...files.values()][0]!).datos).toEqual({});
  });

  it("treats an empty marker as absent", async () => {
    shell = fakeDisk();
    localStorage.setItem(defaultBackupMarkerKey, "");
    await makeSettingsBackup(noteFiles, "1.0.5");
    expect(files.size).toBe(1);
    expect(localStorage.getItem(defaultBackupMarkerKey)).not.toBe("");
  });

  it("logs a failed write, sets no marker and resolves", async () => {
    shell = fakeDisk();
    writeFails = "Permission denied (os error 13)";
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(makeSettingsBackup(noteFiles, "1.0.5")).resolves.toBeUndefined();
    expect(log).toHaveBeenCalledWith(
      "No pude escribir el respaldo en disco; lo intento al próximo arranque:",
      "Permission denied (os error 13)",
    );
    expect(localStorage.getItem(defaultBackupMarkerKey)).toBeNull();
  });

  it("logs a marker that cannot be stored and keeps the written file", async () => {
    shell = fakeDisk();
    const full = new DOMException("quota", "QuotaExceededError");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw full;
    });
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(makeSettingsBackup(noteFiles, "1.0.5")).resolves.toBeUndefined();
    expect(files.size).toBe(1);
    expect(log).toHaveBeenCalledWith("No pude escribir el respaldo en disco; lo intento al próximo arranque:", full);
  });

  it("gives up silently when the storage cannot be read", async () => {
    shell = fakeDisk();
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    const log = vi.spyOn(console, "error");
    await expect(makeSettingsBackup(noteFiles, "1.0.5")).resolves.toBeUndefined();
    expect(shell.calls).toEqual([]);
    expect(log).not.toHaveBeenCalled();
  });

  it("copies the settings as they were when it started", async () => {
    shell = fakeDisk();
    store({ corvela_editor_tabs: "antes" });
    const running = makeSettingsBackup(noteFiles, "1.0.5");
    localStorage.setItem("corvela_editor_tabs", "después");
    await running;
    expect(JSON.parse([...files.values()][0]!).datos).toEqual({ corvela_editor_tabs: "antes" });
  });
});
