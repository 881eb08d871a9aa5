// Paths of the mirror: relative to the notes folder, "/" between segments, compared as exact
// texts (letter case counts). Also the one spelling of a notes folder that keys what the mirror
// remembers about it.
import { isPosixPath } from "../../documents/notePaths";

// U+0000 to U+001F and U+007F.
const controlCharacter = /[\u0000-\u001f\u007f]/;

/** Whether the text is a path the mirror keeps in its state. */
export function isMirrorPath(path: unknown): path is string {
  if (typeof path !== "string" || path === "" || path.startsWith("/")) return false;
  if (path.includes("\\") || path.includes(":") || controlCharacter.test(path)) return false;
  return path.split("/").every((segment) => segment !== "" && segment !== "." && segment !== "..");
}

/** Whether `path` is `base` or lies inside it (a/b is inside a; ab is not). */
export function isAtOrInside(path: string, base: string): boolean {
  return path === base || path.startsWith(base + "/");
}

/** Whether either path is at or inside the other. */
export function overlaps(a: string, b: string): boolean {
  return isAtOrInside(a, b) || isAtOrInside(b, a);
}

/** What follows `base` in a path at or inside it: "" for the base itself, else "/" and the rest. */
export function restAfter(path: string, base: string): string {
  return path.slice(base.length);
}

/** The parent of a mirror path; "" for a top-level name. */
export function parentPath(path: string): string {
  const index = path.lastIndexOf("/");
  return index < 0 ? "" : path.slice(0, index);
}

/** The last segment of a mirror path. */
export function lastSegment(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

const localeOrder = new Intl.Collator();

/** Locale-aware text order. */
export function compareLocale(a: string, b: string): number {
  return localeOrder.compare(a, b);
}

/** Shallower paths first; paths of one depth in locale order. */
export function compareDepthThenLocale(a: string, b: string): number {
  const depth = a.split("/").length - b.split("/").length;
  return depth !== 0 ? depth : compareLocale(a, b);
}

/**
 * The one spelling of a notes folder: trailing separators removed ("/" when nothing is left),
 * and for drive and share paths every "\" read as "/". A POSIX path keeps its backslashes,
 * which belong to file names there.
 */
export function canonicalNotesRoot(root: string): string {
  const slashed = isPosixPath(root) ? root : root.replace(/\\/g, "/");
  const trimmed = slashed.replace(/\/+$/, "");
  return trimmed === "" ? "/" : trimmed;
}

/** The absolute path text of a mirror path below a notes folder in its canonical spelling. */
export function absoluteMirrorPath(canonicalRoot: string, path: string): string {
  return canonicalRoot === "/" ? "/" + path : canonicalRoot + "/" + path;
}

/**
 * The mirror path of an absolute path inside the notes folder, or null when it is not strictly
 * inside it or its rest holds an empty, "." or ".." segment. Letter case counts.
 */
export function relativeMirrorPath(root: string, path: string): string | null {
  const base = canonicalNotesRoot(root);
  const full = isPosixPath(root) ? path : path.replace(/\\/g, "/");
  const prefix = base === "/" ? "/" : base + "/";
  if (!full.startsWith(prefix)) return null;
  const rest = full.slice(prefix.length);
  if (rest === "") return null;
  return rest.split("/").every((segment) => segment !== "" && segment !== "." && segment !== "..") ? rest : null;
}
