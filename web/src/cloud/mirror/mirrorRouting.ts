// Where the mirror controller's inputs go, as pure rules: a file event of the page to an
// operation of the engine, a file the mirror wrote to the note the page shows of it, and a write
// to a note the page holds with unsaved edits to a refusal.
import type { FileEvent } from "../../documents/changeBus";
import { isNoteFileName, isPosixPath, joinPath } from "../../documents/notePaths";
import type { NoteTab } from "../../documents/noteTabs";
import { relativeMirrorPath } from "./mirrorPaths";

/** What the engine is told of one file event; paths relative to the notes folder. */
export type EngineOperation =
  | { kind: "move"; from: string; to: string; directory: boolean }
  | { kind: "remove"; path: string; directory: boolean }
  | { kind: "changed"; path: string }
  /** Nothing changed on disk (a note was opened): only a pass is asked for. */
  | { kind: "pass" };

/** The engine's operation for a file event under `root`; null for an event outside it. */
export function routeFileEvent(root: string, event: FileEvent): EngineOperation | null {
  const inside = (path: string) => relativeMirrorPath(root, path);
  if (event.kind === "moved") {
    const from = inside(event.from);
    const to = inside(event.to);
    if (from !== null && to !== null) return { kind: "move", from, to, directory: event.isDirectory };
    if (from !== null) return { kind: "remove", path: from, directory: event.isDirectory };
    if (to !== null) return { kind: "changed", path: to };
    return null;
  }
  const path = inside(event.path);
  if (path === null) return null;
  if (event.kind === "removed") return { kind: "remove", path, directory: event.isDirectory };
  if (event.kind === "changed") return { kind: "changed", path };
  return { kind: "pass" };
}

// Drive and share paths compare with "/" for "\"; a POSIX path keeps its backslashes.
function comparable(path: string): string {
  return isPosixPath(path) ? path : path.replace(/\\/g, "/");
}

/** Whether an open tab with unsaved edits shows the file at the absolute path. */
export function heldByUnsavedTab(tabs: readonly Pick<NoteTab, "path" | "dirty">[], absolutePath: string): boolean {
  const target = comparable(absolutePath);
  return tabs.some((tab) => tab.dirty && tab.path !== null && comparable(tab.path) === target);
}

/**
 * The path the page knows a note by, for a file the mirror wrote (absolute, "/" between the
 * segments under the root); null for a file that is no note of the folder. A folder spelled with
 * backslashes keeps them below it too.
 */
export function writtenNotePath(vaultPath: string, absolutePath: string): string | null {
  const relative = relativeMirrorPath(vaultPath, absolutePath);
  if (relative === null || !isNoteFileName(relative)) return null;
  const backslashed = !isPosixPath(vaultPath) && vaultPath.includes("\\");
  return joinPath(vaultPath, backslashed ? relative.replace(/\//g, "\\") : relative);
}
