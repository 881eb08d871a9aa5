// For tests: the page as the documents layer sees it inside the desktop shell, with note files
// over a disk in memory, scripted dialogs and commands, and everything the layer tells the rest
// of the page (notices, sidebar reloads, alerts, file events) recorded.
import { vi } from "vitest";
import { onPageEvent, pageEvent } from "../../events/pageEvents";
import { handlerOf, installFakeShell, type FakeCommands, type FakeShell } from "../../shell/fakeShell";
import { onFileEvent, type FileEvent } from "../changeBus";
import { noteFilesOn, type NoteFiles } from "../noteFilesPort";
import { MemoryFileSystem } from "./memoryFileSystem";

/** The folders the fake path service answers. */
const home = "/home/ana";
export const desktop = "/home/ana/Escritorio";
const appData = "/home/ana/.local/share/com.corvela.tessaro";

/** What a test arranges and reads. */
export interface DocumentsHarness {
  fs: MemoryFileSystem;
  /** The note files over `fs`, as a store is built with them. */
  files: NoteFiles;
  shell: FakeShell;
  /** Messages of the notice events, in order. */
  notices: string[];
  /** Messages shown in the alert box. */
  alerts: string[];
  /** File events, in order. */
  events: FileEvent[];
  /** How many times the sidebar was asked to reload. */
  treeRefreshes(): number;
  /** Answers of the next save dialogs (a path, or null for cancel). */
  savePaths: Array<string | null>;
  /** Answers of program commands by name; a function may throw to fail. */
  commands: FakeCommands;
  /** Puts everything back. */
  tearDown(): void;
}

/** Sets up the shell and the in-memory disk; call `tearDown` after the test. */
export function setUpDocuments(files: Record<string, string> = {}, label = "main"): DocumentsHarness {
  const fs = new MemoryFileSystem(files);
  const notices: string[] = [];
  const alerts: string[] = [];
  const events: FileEvent[] = [];
  let refreshes = 0;
  const savePaths: Array<string | null> = [];
  const commands: DocumentsHarness["commands"] = {};
  const directories: Record<string, string> = { home, desktop, appData };
  const shell = installFakeShell((cmd, args) => {
    if (cmd === "plugin:path|resolve_directory") return directories[String(args.directory)];
    if (cmd === "plugin:dialog|save") return savePaths.length > 0 ? savePaths.shift() : null;
    const command = handlerOf(commands, cmd);
    if (command) return command(args);
    throw `unexpected command ${cmd}`;
  }, label);
  const stopNotices = onPageEvent(pageEvent.notice, ({ detail }) => {
    notices.push(typeof detail === "string" ? detail : detail.message);
  });
  const stopRefreshes = onPageEvent(pageEvent.treeRefresh, () => {
    refreshes++;
  });
  const alert = vi.spyOn(window, "alert").mockImplementation((message?: unknown) => {
    alerts.push(String(message));
  });
  const stopEvents = onFileEvent((event) => events.push(event));
  const consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
  return {
    fs,
    files: noteFilesOn(fs),
    shell,
    notices,
    alerts,
    events,
    treeRefreshes: () => refreshes,
    savePaths,
    commands,
    tearDown() {
      stopEvents();
      alert.mockRestore();
      consoleError.mockRestore();
      stopNotices();
      stopRefreshes();
      shell.uninstall();
      window.localStorage.clear();
    },
  };
}
