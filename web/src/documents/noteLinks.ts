// Link and image destinations of notes: decoding them, resolving them to files and writing the
// destination for a file. Pure text work; nothing here reads the disk.
import { characterEntities } from "character-entities";
import { formatPath, parsePath, sameRoot, sameSegment, type ParsedPath } from "./notePaths";

const otherDriveSentence = "Elegí un archivo en la misma unidad que la nota.";

/** Whether a destination starts with a URL scheme (a letter, then letters, digits, "+", "." or "-", then ":"). */
export function hasScheme(destination: string): boolean {
  return /^[A-Za-z][A-Za-z0-9+.-]*:/.test(destination);
}

function codePointText(code: number): string {
  if (code === 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return "\uFFFD";
  return String.fromCodePoint(code);
}

const escapePattern =
  /\\([!"#$%&'()*+,\-./:;<=>?@[\\\]^_`{|}~])|&#[xX]([0-9A-Fa-f]{1,6});|&#([0-9]{1,7});|&([A-Za-z][A-Za-z0-9]*);/g;

/**
 * Resolves Markdown backslash escapes of ASCII punctuation and HTML character references in one
 * pass. Unknown names stay as written; percent escapes are left alone.
 */
export function unescapeMarkdown(text: string): string {
  return text.replace(escapePattern, (whole, punctuation?: string, hex?: string, decimal?: string, name?: string) => {
    if (punctuation !== undefined) return punctuation;
    if (hex !== undefined) return codePointText(parseInt(hex, 16));
    if (decimal !== undefined) return codePointText(parseInt(decimal, 10));
    return name !== undefined && Object.hasOwn(characterEntities, name) ? characterEntities[name]! : whole;
  });
}

/** A destination as written (maybe between "<" and ">") turned into the text it stands for. */
export function decodeLinkDestination(raw: string): string {
  const inner = raw.length >= 2 && raw.startsWith("<") && raw.endsWith(">") ? raw.slice(1, -1) : raw;
  return unescapeMarkdown(inner);
}

function percentDecode(segment: string): string | null {
  try {
    return decodeURIComponent(segment);
  } catch {
    return null;
  }
}

// A decoded segment may not reach another folder. On POSIX a backslash is an ordinary name
// character (relativeLinkPath writes it as %5C), so only "/" and NUL are refused there.
function isUnsafeSegment(segment: string, windows: boolean): boolean {
  return segment.includes("/") || segment.includes("\0") || (windows && segment.includes("\\"));
}

const loopbackHost = "localhost";

function resolveFileUrl(note: ParsedPath, destination: string): string | null {
  let url: URL;
  try {
    url = new URL(destination);
  } catch {
    return null;
  }
  if (url.username !== "" || url.password !== "" || url.port !== "") return null;
  const decoded: string[] = [];
  for (const segment of url.pathname.split("/")) {
    const text = percentDecode(segment);
    if (text === null || isUnsafeSegment(text, note.windows)) return null;
    decoded.push(text);
  }
  const path = decoded.join("/");
  const host = url.hostname.toLowerCase();
  const remote = host !== "" && host !== loopbackHost;
  if (!note.windows) {
    if (remote || /^\/+[A-Za-z]:\//.test(path)) return null;
    // The path as the file system names it: the URL may double a slash, end in one, or write a
    // backslash that the URL parser already turned into one.
    return "/" + decoded.filter((segment) => segment !== "").join("/");
  }
  // Written with backslashes: a text beginning with "/" reads as a POSIX path.
  const windowsPath = (remote ? `//${url.hostname}${path}` : path.replace(/^\/(?=[A-Za-z]:\/)/, "")).replace(
    /\//g,
    "\\",
  );
  const target = parsePath(windowsPath);
  if (!target || !target.windows) return null;
  // A drive takes the note's separator; a share keeps backslashes, for the same reason.
  const share = target.root.startsWith("//");
  return formatPath({ ...target, separator: share ? "\\" : note.separator }, target.parts);
}

/**
 * The absolute path a decoded destination of the note at `notePath` points at, or null when it
 * points at no file (a scheme other than file:, a fragment or query alone, a malformed escape…).
 */
export function resolveLinkTarget(notePath: string, destination: string): string | null {
  const note = parsePath(notePath);
  if (!note) return null;
  if (/^file:\/\//i.test(destination)) return resolveFileUrl(note, destination);
  if (
    destination === "" ||
    destination.startsWith("#") ||
    destination.startsWith("?") ||
    destination.startsWith("//") ||
    destination.includes("\\") ||
    hasScheme(destination)
  ) {
    return null;
  }
  const pathPart = destination.split(/[?#]/, 1)[0]!;
  const parts = pathPart.startsWith("/") ? [] : note.parts.slice(0, -1);
  for (const segment of pathPart.split("/")) {
    const text = percentDecode(segment);
    if (text === null) return null;
    if (text === "" || text === ".") continue;
    if (text === "..") {
      parts.pop();
      continue;
    }
    if (isUnsafeSegment(text, note.windows)) return null;
    parts.push(text);
  }
  return formatPath(note, parts);
}

/** `resolveLinkTarget` of a destination as written. */
export function resolveRawDestination(notePath: string, raw: string): string | null {
  return resolveLinkTarget(notePath, decodeLinkDestination(raw));
}

const encoder = new TextEncoder();

function percentEncode(text: string, keep: RegExp): string {
  let out = "";
  for (const char of text) {
    if (keep.test(char)) {
      out += char;
      continue;
    }
    for (const byte of encoder.encode(char)) out += "%" + byte.toString(16).toUpperCase().padStart(2, "0");
  }
  return out;
}

/** A path segment in a destination: everything but ASCII letters, digits and "-_.~" percent-encoded. */
function encodeSegment(segment: string): string {
  return percentEncode(segment, /^[A-Za-z0-9\-_.~]$/);
}

function parenthesesBalance(text: string): boolean {
  let depth = 0;
  for (const char of text) {
    if (char === "(") depth++;
    else if (char === ")" && --depth < 0) return false;
  }
  return depth === 0;
}

// Server and share of a file URL keep the sub-delimiters that encodeURIComponent keeps, but
// parentheses only when they balance: a Markdown destination ends at an unbalanced ")" and does
// not read at all with an unclosed "(".
function encodeHostPart(text: string): string {
  const keep = parenthesesBalance(text) ? /^[A-Za-z0-9\-_.~!'()*]$/ : /^[A-Za-z0-9\-_.~!'*]$/;
  return percentEncode(text, keep);
}

/** The relative destination from the note to the target; fails when they lie on different roots. */
export function relativeLinkPath(notePath: string, targetPath: string): string {
  const note = parsePath(notePath);
  const target = parsePath(targetPath);
  if (!note || !target || !sameRoot(note, target)) throw new Error(otherDriveSentence);
  const folder = note.parts.slice(0, -1);
  let common = 0;
  while (
    common < folder.length &&
    common < target.parts.length &&
    sameSegment(folder[common]!, target.parts[common]!, note.windows)
  ) {
    common++;
  }
  const up = folder.slice(common).map(() => "..");
  const path = [...up, ...target.parts.slice(common).map(encodeSegment)].join("/");
  // The note's own folder: an empty destination would resolve to nothing (and Markdown reads
  // "[x]()" as a link without one), so it is written as the one segment "." that names it.
  return path === "" ? "." : path;
}

/** The destination to write for a target: relative, or a file URL for another Windows drive or share. */
export function linkPathFor(notePath: string, targetPath: string): string {
  const note = parsePath(notePath);
  const target = parsePath(targetPath);
  if (note?.windows && target?.windows && !sameRoot(note, target)) {
    const parts = target.parts.map(encodeSegment).join("/");
    if (target.root.startsWith("//")) {
      const [server = "", share = ""] = target.root.slice(2).split("/");
      return `file://${encodeHostPart(server)}/${encodeHostPart(share)}/${parts}`;
    }
    return `file:///${target.root}/${parts}`;
  }
  return relativeLinkPath(notePath, targetPath);
}

/**
 * A Markdown link to the target with the label escaped for a link text. Besides brackets and
 * backslashes, "~", "^" and "`" are escaped: the editor's sub- and superscript marks and a code
 * span would run on past the label's end (into the destination, where "~" stays as written, or
 * into the text after the link) and swallow the link.
 */
export function markdownLinkFor(notePath: string, targetPath: string, label: string): string {
  const text = label
    .replace(/\\/g, "\\\\")
    .replace(/[[\]~^`]/g, (mark) => "\\" + mark)
    .replace(/\r?\n/g, " ");
  return `[${text}](${linkPathFor(notePath, targetPath)})`;
}

/**
 * The "?" or "#" tail of a decoded destination, escaped so that it can be appended to a
 * recomputed path and decoded again to the same text.
 */
export function destinationSuffix(destination: string): string {
  const start = destination.search(/[?#]/);
  if (start < 0) return "";
  let out = "";
  for (const char of destination.slice(start)) {
    if (char === "&") out += "&amp;";
    else if (/^[\\()<>\s]$/u.test(char)) out += percentEncode(char, /^$/);
    else out += char;
  }
  return out;
}
