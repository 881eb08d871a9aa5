// Rewrites the destinations of one note's text so that they reach the same files from the note's
// new place, following the entries that moved. Text only: the callers read and write the files.
import { scanLinks } from "./linkScanner";
import { decodeLinkDestination, destinationSuffix, hasScheme, linkPathFor, resolveLinkTarget } from "./noteLinks";
import { isPosixPath, parsePath, sameRoot } from "./notePaths";

/** An entry that was at `from` and is now at `to`. */
export interface PathMove {
  from: string;
  to: string;
}

/**
 * One replaced range of the old text. A list of them is what the editor turns into its own change
 * set (`ChangeSet.of(changes, oldLength)`).
 */
interface RelinkChange {
  from: number;
  to: number;
  insert: string;
}

/** The rewritten text, its changes over the old text, and the map of old offsets to new ones. */
export interface RelinkResult {
  content: string;
  changes: RelinkChange[];
  mapPosition: (offset: number) => number;
}

// Windows paths compare without regard to letter case, as their file systems do; POSIX paths
// compare exactly, and only "/" separates in them.
function comparable(path: string): string {
  return isPosixPath(path) ? path : path.toLowerCase();
}

function separatesAt(path: string, index: number): boolean {
  const char = path[index];
  return char === "/" || (char === "\\" && !isPosixPath(path));
}

/** The path after the moves: the first move that is the path or one of its folders applies. */
export function applyMoves(path: string, moves: readonly PathMove[]): string {
  const key = comparable(path);
  for (const move of moves) {
    const from = comparable(move.from);
    if (key === from) return move.to;
    if (key.startsWith(from) && separatesAt(path, from.length)) return move.to + path.slice(move.from.length);
  }
  return path;
}

const unchanged = (content: string): RelinkResult => ({ content, changes: [], mapPosition: (offset) => offset });

function changesDrive(oldPath: string, newPath: string): boolean {
  const before = parsePath(oldPath);
  const after = parsePath(newPath);
  return before !== null && after !== null && before.windows && after.windows && !sameRoot(before, after);
}

function newDestination(
  destination: string,
  oldPath: string,
  newPath: string,
  moves: readonly PathMove[] | undefined,
  sizedTag: boolean,
): string | null {
  const target = resolveLinkTarget(oldPath, destination);
  if (target === null) return null;
  const place = moves ? applyMoves(target, moves) : target;
  if (moves && resolveLinkTarget(newPath, destination) === place) return null;
  let path: string;
  try {
    path = linkPathFor(newPath, place);
  } catch {
    return null;
  }
  const suffix = destinationSuffix(destination);
  return path + (sizedTag ? suffix.replace(/"/g, "%22") : suffix);
}

/**
 * The note text with its link and image destinations rewritten for the note's move from
 * `oldPath` to `newPath` and the given moves of other entries. The same arguments always give
 * the same result, so the store and the editor can each compute it and compare.
 */
export function relinkContent(
  content: string,
  oldPath: string | null,
  newPath: string,
  moves?: readonly PathMove[],
): RelinkResult {
  if (oldPath === null || oldPath === "" || (oldPath === newPath && (!moves || moves.length === 0))) {
    return unchanged(content);
  }
  const driveChange = changesDrive(oldPath, newPath);
  const changes: RelinkChange[] = [];
  for (const occurrence of scanLinks(content)) {
    if (occurrence.autolink) continue;
    const raw = content.slice(occurrence.from, occurrence.to);
    const bracketed = raw.length >= 2 && raw.startsWith("<") && raw.endsWith(">");
    const destination = decodeLinkDestination(raw);
    if (hasScheme(destination) || /^(\/\/|#|\?)/.test(destination)) continue;
    if (destination.startsWith("/") && !driveChange) continue;
    const sizedTag = occurrence.image?.width !== undefined;
    const written = newDestination(destination, oldPath, newPath, moves, sizedTag);
    if (written === null) continue;
    changes.push({ from: occurrence.from, to: occurrence.to, insert: bracketed ? `<${written}>` : written });
  }
  if (changes.length === 0) return unchanged(content);
  let text = content;
  for (let i = changes.length - 1; i >= 0; i--) {
    const change = changes[i]!;
    text = text.slice(0, change.from) + change.insert + text.slice(change.to);
  }
  return { content: text, changes, mapPosition: positionMapper(changes) };
}

function positionMapper(changes: readonly RelinkChange[]): (offset: number) => number {
  return (offset) => {
    let shift = 0;
    for (const change of changes) {
      if (offset < change.from) break;
      const start = change.from + shift;
      if (offset < change.to) return start;
      if (offset === change.to) return start + change.insert.length;
      shift += change.insert.length - (change.to - change.from);
    }
    return offset + shift;
  };
}
