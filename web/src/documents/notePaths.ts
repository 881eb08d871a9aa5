// Path texts as the shell gives them: absolute, with either separator. A path that begins with
// "/" is a POSIX path, where only "/" separates: a Linux file name may hold a backslash. Drive
// paths (C:\…) and network shares (\\server\share\…) take "\" and "/" alike.

/** The note extensions, compared without regard to letter case. */
export const noteExtensions = [".md", ".markdown", ".txt"] as const;

const noteExtensionPattern = /\.(?:md|markdown|txt)$/i;

/** Whether a file name (or a path) ends in a note extension, in any letter case. */
export function isNoteFileName(name: string): boolean {
  return noteExtensionPattern.test(name);
}

// ".<name>.tessaro-tmp-<hex>": the shell's temporary file of a write in progress, or the leftover
// of one that was interrupted. It is never a note, whatever the name it was written for.
const writeLeftoverPattern = /^\..*\.tessaro-tmp-[0-9a-f]+$/s;

/** Whether a file name is the shell's temporary file of a write (or the leftover of one). */
export function isWriteLeftover(name: string): boolean {
  return writeLeftoverPattern.test(name);
}

/**
 * The name of a conflict copy of a note, before it is made unique: the note's name without its
 * extension followed by " (<label>)", and the note's own extension (".md" when it has none).
 */
export function conflictCopyName(path: string, label: string): { stem: string; ext: string } {
  const name = baseName(path);
  return { stem: `${stripNoteExtension(name)} (${label})`, ext: noteExtensionPattern.exec(name)?.[0] ?? ".md" };
}

/** Whether a path names a note file. */
export function isNotePath(path: string): boolean {
  return noteExtensionPattern.test(path);
}

/** The name without a trailing note extension (any case); other names stay whole. */
export function stripNoteExtension(name: string): string {
  return name.replace(noteExtensionPattern, "");
}

/** Whether the text is a POSIX path: one that begins with "/". */
export function isPosixPath(path: string): boolean {
  return path.startsWith("/");
}

function isSeparatorOf(path: string, char: string): boolean {
  return char === "/" || (char === "\\" && !isPosixPath(path));
}

function lastSeparator(path: string): number {
  return isPosixPath(path) ? path.lastIndexOf("/") : Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
}

/**
 * Joins a folder and a name. The folder's own separator style is kept: a folder that holds a
 * backslash anywhere gets one, any other gets "/"; a folder already ending in a separator gets none.
 * A POSIX folder always gets "/".
 */
export function joinPath(dir: string, name: string): string {
  if (dir.endsWith("/") || (dir.endsWith("\\") && !isPosixPath(dir))) return dir + name;
  return dir + (dir.includes("\\") && !isPosixPath(dir) ? "\\" : "/") + name;
}

/** The last segment of a path; the whole path when it ends in a separator. */
export function baseName(path: string): string {
  const last = path.slice(lastSeparator(path) + 1);
  return last === "" ? path : last;
}

/**
 * The parent of a path, "" when it has no separator. A root keeps its separator: the parent of
 * /a.md is "/" and that of C:\a.md is "C:\".
 */
export function dirName(path: string): string {
  const index = lastSeparator(path);
  if (index < 0) return "";
  if (index === 0 || (index === 2 && /^[A-Za-z]:/.test(path))) return path.slice(0, index + 1);
  return path.slice(0, index);
}

/** Whether `path` is `dir` or lies below it. Exact text comparison: letter case counts. */
export function isSameOrInside(path: string, dir: string): boolean {
  if (path === dir) return true;
  return path.startsWith(dir) && path.length > dir.length && isSeparatorOf(dir, path[dir.length]!);
}

/** A path taken apart: its root, the segments below it and how to write it back. */
export interface ParsedPath {
  /** "C:" for a drive (the letter as written), "//server/share" for a share, "/" for POSIX. */
  root: string;
  /** The non-empty segments below the root. */
  parts: string[];
  /** "\" when the given text held a backslash (never for POSIX), else "/". */
  separator: "\\" | "/";
  /** True for drive and share roots. */
  windows: boolean;
}

function segments(text: string): string[] {
  return text.split("/").filter((part) => part !== "");
}

/** Takes an absolute path apart; null for a relative path or a drive letter without separator. */
export function parsePath(path: string): ParsedPath | null {
  if (isPosixPath(path)) return { root: "/", parts: segments(path), separator: "/", windows: false };
  const separator = path.includes("\\") ? "\\" : "/";
  const text = path.replace(/\\/g, "/");
  if (/^[A-Za-z]:\//.test(text)) {
    return { root: text.slice(0, 2), parts: segments(text.slice(2)), separator, windows: true };
  }
  if (text.startsWith("//")) {
    const [server, share, ...parts] = segments(text);
    if (server === undefined || share === undefined) return null;
    return { root: `//${server}/${share}`, parts, separator, windows: true };
  }
  return null;
}

/** Writes a parsed path back with other parts, in its own separator style. */
export function formatPath(parsed: ParsedPath, parts: readonly string[]): string {
  if (!parsed.windows) return "/" + parts.join("/");
  const sep = parsed.separator;
  if (parsed.root.startsWith("//")) {
    const root = parsed.root.replace(/\//g, sep);
    return parts.length > 0 ? root + sep + parts.join(sep) : root;
  }
  return parsed.root + sep + parts.join(sep);
}

/** Whether two parsed paths share a root: Windows roots without regard to case. */
export function sameRoot(a: ParsedPath, b: ParsedPath): boolean {
  if (a.windows !== b.windows) return false;
  return a.windows ? a.root.toLowerCase() === b.root.toLowerCase() : a.root === b.root;
}

/** Whether two segments name the same entry: Windows segments without regard to case. */
export function sameSegment(a: string, b: string, windows: boolean): boolean {
  return windows ? a.toLowerCase() === b.toLowerCase() : a === b;
}

/** The attachments folder of a note: beside it, named after it without its note extension, plus "_files". */
export function attachmentsFolderOf(notePath: string): string {
  const parsed = parsePath(notePath);
  const name = parsed?.parts.at(-1);
  if (!parsed || name === undefined) throw new Error("Guardá la nota antes de adjuntar archivos.");
  return formatPath(parsed, [...parsed.parts.slice(0, -1), stripNoteExtension(name) + "_files"]);
}
