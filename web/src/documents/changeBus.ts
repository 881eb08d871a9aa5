// The in-page channel on which every change to the notes folder is announced, and the set of
// provisional paths: entries the sidebar just made under a placeholder name and that the user is
// still naming, which the mirror leaves alone until they have their final name.
import { isPosixPath } from "./notePaths";

/** A change to a file or folder of the notes folder. */
export type FileEvent =
  | { kind: "changed"; path: string }
  | { kind: "opened"; path: string }
  | { kind: "moved"; from: string; to: string; isDirectory: boolean }
  | { kind: "removed"; path: string; isDirectory: boolean };

/** Hears every `FileEvent`, synchronously, inside the emitter's call. */
export type FileEventListener = (event: FileEvent) => void;

// Process-wide, as the page's events are: a page has one disk, whose every writer (the note files,
// the mirror, the sidebar) announces here and whose names still being given the mirror asks about
// here; each listener leaves with the function it was answered.
const listeners = new Set<FileEventListener>();
const provisional = new Set<string>();
let provisionalRevision = 0;

/**
 * Hands the event to every listener in the order they were added. A listener that throws does
 * not stop the others; one removed during the emission is not called any more.
 */
export function emitFileEvent(event: FileEvent): void {
  for (const listener of [...listeners]) {
    if (!listeners.has(listener)) continue;
    try {
      listener(event);
    } catch {
      // A failing listener is its own business; the writer and the other listeners go on.
    }
  }
}

/** Adds a listener (once, however often it is added); answers the function that removes it. */
export function onFileEvent(listener: FileEventListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

// Drive and share paths are compared with "/" for "\"; a POSIX path keeps its backslashes,
// which belong to file names there.
function normalize(path: string): string {
  const slashed = isPosixPath(path) ? path : path.replace(/\\/g, "/");
  return slashed.replace(/\/+$/, "");
}

/** Marks a path as provisional. */
export function addProvisionalPath(path: string): void {
  const key = normalize(path);
  if (provisional.has(key)) return;
  provisional.add(key);
  provisionalRevision++;
}

/** Ends the provisional state of a path without announcing anything. */
export function removeProvisionalPath(path: string): void {
  if (provisional.delete(normalize(path))) provisionalRevision++;
}

/** Ends the provisional state of a path and announces the entry at its final path. */
export function finishProvisionalPath(path: string, finalPath: string = path): void {
  removeProvisionalPath(path);
  emitFileEvent({ kind: "changed", path: finalPath });
}

/** Whether the path is provisional or lies inside a provisional folder. Letter case counts. */
export function isProvisionalPath(path: string): boolean {
  const key = normalize(path);
  for (const entry of provisional) {
    if (key === entry || key.startsWith(entry + "/")) return true;
  }
  return false;
}

/** A counter that grows by one whenever the set of provisional paths changes. */
export function getProvisionalRevision(): number {
  return provisionalRevision;
}
