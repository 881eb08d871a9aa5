// Names of the copies that keep the losing side of a conflict beside the note. A copy reaches
// every computer of the account, so its name says what holds wherever it is read: when the
// version it keeps was saved, not on which side it was.
import { hasNoteName } from "./copyPaths";
import { lastSegment, parentPath } from "./mirrorPaths";

/** The most bytes a file name may have on the file systems notes live on. */
const maxNameBytes = 255;

const two = (value: number) => String(value).padStart(2, "0");

/** The label of a copy: "versión del 18-12-2026 10.42", in this computer's time. */
export function versionLabel(mtime: number): string {
  const at = new Date(mtime);
  return `versión del ${two(at.getDate())}-${two(at.getMonth() + 1)}-${at.getFullYear()} ${two(at.getHours())}.${two(at.getMinutes())}`;
}

function nameParts(name: string): { base: string; ext: string } {
  // A note keeps its note extension; an attachment its own, or it would no longer open as what it is.
  const noteExtension = hasNoteName(name) ? /\.(?:md|markdown|txt)$/i.exec(name)![0] : undefined;
  const dot = noteExtension ? name.length - noteExtension.length : name.lastIndexOf(".");
  const cut = dot > 0 ? dot : name.length;
  return { base: name.slice(0, cut), ext: name.slice(cut) };
}

const encoder = new TextEncoder();

/** The base shortened, a whole character at a time, until the name fits. */
function fitted(base: string, rest: string): string {
  const room = maxNameBytes - encoder.encode(rest).length;
  const characters = [...base];
  while (characters.length > 1 && encoder.encode(characters.join("")).length > room) characters.pop();
  return characters.join("").trimEnd();
}

/**
 * The candidate paths of a copy of `path`, in the order they are tried: "<name> (<label>)<ext>",
 * then with " 2", " 3" … after the label; a long name is shortened so that each fits.
 */
export function* conflictCopyPaths(path: string, label: string): Generator<string, never, undefined> {
  const folder = parentPath(path);
  const { base, ext } = nameParts(lastSegment(path));
  for (let n = 1; ; n++) {
    const rest = ` (${label})${n === 1 ? "" : ` ${n}`}${ext}`;
    const name = `${fitted(base, rest)}${rest}`;
    yield folder === "" ? name : `${folder}/${name}`;
  }
}
