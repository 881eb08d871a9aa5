// Which entries of the notes folder the mirror copies at all, and the path rules of its disk
// side. The same acceptance rule decides which cloud entries the files client lists.
import { isPosixPath } from "../../documents/notePaths";
import type { EntryKind } from "./mirrorEntries";

const copyPathSentence = "La ruta de la copia no es válida.";
const noteName = /\.(?:md|markdown|txt)$/i;
const attachmentsFolder = /_files$/i;

/**
 * Characters no name of the copy may hold besides "\\" and ":": the control characters (U+007F
 * aside), the marks that reorder how a name is shown (a name could then show as another), and
 * the invisible spaces. The joiners of emoji and of some scripts, and the plain direction marks,
 * belong to real names and pass.
 */
const refusedInNames = /[\\:\u0000-\u001f\u0080-\u009f\u202a-\u202e\u2066-\u2069\u200b\u2060\ufeff]/;

/**
 * How many levels of folders below the notes folder the mirror copies: a folder of 64 segments
 * is copied with the files in it, one of 65 is left out on both sides with everything in it.
 */
export const maxFolderLevel = 64;

/** Whether one segment may appear in a path the disk side touches. U+007F is allowed here. */
export function isCopySegment(segment: string): boolean {
  return segment !== "" && !segment.startsWith(".") && !refusedInNames.test(segment);
}

/** The segments of a relative path; the empty path gives none only when `allowEmpty`. */
export function splitCopyPath(path: string, allowEmpty = false): string[] {
  if (path === "" && allowEmpty) return [];
  const segments = path.split("/");
  if (!segments.every(isCopySegment)) throw new Error(copyPathSentence);
  return segments;
}

/** Whether a name is a note's file name (".md", ".markdown" or ".txt", any case). */
export function hasNoteName(name: string): boolean {
  return noteName.test(name);
}

/** Whether a name is an attachments folder's ("_files" at its end, any case). */
export function isAttachmentsFolderName(name: string): boolean {
  return attachmentsFolder.test(name);
}

/** A note anywhere, or any file at any depth inside an attachments folder. */
export function isMirrorableFile(segments: readonly string[]): boolean {
  const last = segments.at(-1);
  if (last === undefined) return false;
  return hasNoteName(last) || segments.slice(0, -1).some(isAttachmentsFolderName);
}

/** Whether a cloud entry of that path and kind may exist in the notes folder. */
export function acceptsMirrorEntry(path: string, kind: EntryKind): boolean {
  const segments = path.split("/");
  if (!segments.every(isCopySegment) || isTooDeep(segments, kind)) return false;
  return kind === "folder" || isMirrorableFile(segments);
}

/** Whether an entry lies below the deepest folder level the mirror copies. */
export function isTooDeep(segments: readonly string[], kind: EntryKind): boolean {
  return segments.length > (kind === "folder" ? maxFolderLevel : maxFolderLevel + 1);
}

const rootAbsoluteSentence = "La carpeta de notas debe tener una ruta absoluta.";
const rootInvalidSentence = "La carpeta de notas no es válida.";

/**
 * The notes folder in the form the disk side works with: "/" between segments, no trailing "/".
 * Drive paths (C:\…) read "\" as "/"; a POSIX path keeps its backslashes, which belong to names.
 */
export function normalizeNotesRoot(path: string): string {
  const posix = isPosixPath(path);
  const slashed = posix ? path : path.replace(/\\/g, "/");
  const drive = /^[A-Za-z]:\//.test(slashed);
  if (!posix && !drive) throw new Error(rootAbsoluteSentence);
  const trimmed = slashed.replace(/\/+$/, "");
  const normal = trimmed === "" ? "/" : trimmed;
  const body = drive ? normal.slice(3) : normal.slice(1);
  if (body.split("/").some((segment) => segment === "." || segment === ".." || /[\u0000-\u001f]/.test(segment))) {
    throw new Error(rootInvalidSentence);
  }
  return normal;
}
