// Names of the copies that keep the losing side of a conflict beside the note, named the way
// the save pipeline names its own copies so that a user recognises them.
import { conflictCopyName } from "../../documents/savePipeline";
import { hasNoteName } from "./copyPaths";
import { lastSegment, parentPath } from "./mirrorPaths";

/** The label of a copy of the cloud's version (the local file won). */
export const cloudVersionLabel = "versión de Corvela";
/** The label of a copy of this computer's version (the cloud's won). */
export const localVersionLabel = "versión de esta computadora";

function nameParts(name: string, label: string): { stem: string; ext: string } {
  if (hasNoteName(name)) return conflictCopyName(name, label);
  // An attachment keeps its own extension, or it would no longer open as what it is.
  const dot = name.lastIndexOf(".");
  const cut = dot > 0 ? dot : name.length;
  return { stem: `${name.slice(0, cut)} (${label})`, ext: name.slice(cut) };
}

/**
 * The candidate paths of a copy of `path`, in the order they are tried: "<name> (<label>)<ext>",
 * then with " 2", " 3" … after the label.
 */
export function* conflictCopyPaths(path: string, label: string): Generator<string, never, undefined> {
  const folder = parentPath(path);
  const { stem, ext } = nameParts(lastSegment(path), label);
  for (let n = 1; ; n++) {
    const name = n === 1 ? `${stem}${ext}` : `${stem} ${n}${ext}`;
    yield folder === "" ? name : `${folder}/${name}`;
  }
}
