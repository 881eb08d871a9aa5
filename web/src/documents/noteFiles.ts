// The note-file layer: the page's only way to the disk for notes, over the file system it is
// handed (noteFilesPort.ts binds it to one). It holds no state and orders nothing by itself; the
// callers decide what runs in the FileWorkQueue.
import { callCommand } from "../shell/commands";
import * as dialogs from "../shell/dialogs";
import * as opener from "../shell/opener";
import { appDataDir, desktopDir } from "../shell/paths";
import { addProvisionalPath, emitFileEvent, removeProvisionalPath } from "./changeBus";
import type { DirEntry, ShellFileSystem } from "./fileSystemPort";
import { isNoteFileName, isNotePath, isWriteLeftover, joinPath, stripNoteExtension } from "./notePaths";
import { sortByName } from "./nameOrder";
import { workSlices } from "./slicedWork";
import { isFolderWindow } from "./windowRegistry";

export { NotTextFileError } from "./noteText";

/** A note is saved after this many milliseconds without edits. */
export const autosaveIdleMs = 1000;
/** At most this long after the first unsaved edit a silent save is made. */
export const autosaveMaxWaitMs = 4000;
/** Delay before a failed save is tried again. */
export const saveRetryMs = 5000;
/** The current version of the outline indent model; older notes carry 2. */
export const currentIndentModel = 3;

/** The name of the notes folder suggested on the Desktop. */
export const notesFolderName = "Corvela-Tessaro";
const backupFolderName = "respaldos";
const takenNameSentence = "Ya hay algo con ese nombre ahí.";
const markdownFilter: dialogs.DialogFilter = { name: "Markdown", extensions: ["md", "markdown", "txt"] };

/** One visible child of a folder. */
export interface FolderEntry {
  name: string;
  path: string;
  isDir: boolean;
}

/** How an entry is named to the user: a folder by its name, a note without its note extension. */
export function displayName(entry: Pick<FolderEntry, "name" | "isDir">): string {
  return entry.isDir ? entry.name : stripNoteExtension(entry.name);
}

/** A node of the notes tree; `children` only for folders. */
export interface NoteTreeNode {
  name: string;
  path: string;
  isDir: boolean;
  children?: NoteTreeNode[];
}

/** Lets the file service reach the notes folder; a refusal only goes to the console. */
export async function allowNotesFolder(path: string): Promise<void> {
  try {
    await callCommand("editor_notes_folder_allow", { path });
  } catch (error) {
    console.warn("No pude permitir la carpeta de notas:", error);
  }
}

/** Awaited after every path the user picks in a dialog and every path the native side hands over. */
export async function afterPathChosen(path: string): Promise<void> {
  void path;
}

/** Opens a path with the system's default application. */
export function openWithSystem(path: string): Promise<void> {
  return opener.openPath(path);
}

/** Asks for the notes folder; the chosen folder is granted with its subtree. */
export async function pickNotesFolder(options: { title?: string; defaultPath?: string } = {}): Promise<string | null> {
  const chosen = await dialogs.open({
    directory: true,
    recursive: true,
    canCreateDirectories: true,
    title: options.title ?? "Elegí tu carpeta de notas",
    ...(options.defaultPath !== undefined ? { defaultPath: options.defaultPath } : {}),
  });
  if (chosen !== null) await afterPathChosen(chosen);
  return chosen;
}

/** Asks for one note file to open. */
export async function pickNoteFile(): Promise<string | null> {
  const chosen = await dialogs.open({ filters: [markdownFilter] });
  if (chosen !== null) await afterPathChosen(chosen);
  return chosen;
}

/** Asks where to save a note, proposing `name` in `folder` when a folder is given. */
export async function pickSavePath(name = "nota.md", folder?: string): Promise<string | null> {
  const defaultPath = folder && !/[\\/]/.test(name) ? joinPath(folder, name) : name;
  return dialogs.save({ defaultPath, filters: [markdownFilter] });
}

const numericOrder = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

function foldersFirst<T extends { isDir: boolean; name: string }>(compare: (a: string, b: string) => number) {
  return (a: T, b: T): number => (a.isDir !== b.isDir ? (a.isDir ? -1 : 1) : compare(a.name, b.name));
}

/**
 * How many entries of a folder one call to the file service brings. A part of this size is some
 * 370 kB of answer, read and sorted out by the page in a millisecond or two, so a folder of a few
 * thousand notes comes in one call: a second call, on the sidebar's way to its first drawing at
 * start, cost a round trip through a busy page.
 */
export const listingPartSize = 5000;

/**
 * The visible children of a folder: folders (not attachment folders) and notes. Failures are thrown.
 * A long folder comes in parts, each answer read by the page apart, so that the page keeps
 * drawing between them; a name that a change of the folder meanwhile brought twice is kept once.
 */
export async function listFolder(fs: ShellFileSystem, dir: string): Promise<FolderEntry[]> {
  return visibleChildren(fs, dir, await fs.readDir(dir, { offset: 0, limit: listingPartSize }));
}

/**
 * The children of several folders as `listFolder` gives them, or the text of each failure, with
 * their first parts asked for in one call to the file service. Failures of the call are thrown.
 */
export async function listFolders(fs: ShellFileSystem, dirs: readonly string[]): Promise<(FolderEntry[] | string)[]> {
  const answers = await fs.readDirs(dirs, { offset: 0, limit: listingPartSize });
  return Promise.all(
    dirs.map(async (dir, at) => {
      const answer = answers[at];
      if (answer === undefined) return `no answer for ${dir}`;
      if ("error" in answer) return answer.error;
      return visibleChildren(fs, dir, answer.entries).catch((error: unknown) => String(error));
    }),
  );
}

// The visible children of `dir` from the first part of its listing, and the parts after it.
async function visibleChildren(
  fs: ShellFileSystem,
  dir: string,
  firstPart: readonly DirEntry[],
): Promise<FolderEntry[]> {
  const slices = workSlices();
  const entries: FolderEntry[] = [];
  const names = new Set<string>();
  // Every path is the folder's path and a name: the separator is worked out once.
  const prefix = joinPath(dir, "");
  let part = firstPart;
  for (let offset = 0; ;) {
    for (let index = 0; index < part.length; index++) {
      if (index % 1024 === 1023 && slices.due()) await slices.pause();
      const entry = part[index]!;
      if (entry.name === "" || entry.name.startsWith(".") || isWriteLeftover(entry.name) || names.has(entry.name))
        continue;
      if (entry.isDirectory ? entry.name.endsWith("_files") : !isNoteFileName(entry.name)) continue;
      names.add(entry.name);
      entries.push({ name: entry.name, path: prefix + entry.name, isDir: entry.isDirectory });
    }
    if (part.length < listingPartSize) break;
    offset += listingPartSize;
    part = await fs.readDir(dir, { offset, limit: listingPartSize });
  }
  // A folder of tens of thousands of notes is sorted in slices, the page drawing in between.
  return sortByName(entries, numericOrder);
}

const treeDepthLimit = 6;

/** The notes tree below a folder, seven levels deep; folders without notes are left out. */
export async function listNoteTree(fs: ShellFileSystem, dir: string, depth = 0): Promise<NoteTreeNode[]> {
  if (depth > treeDepthLimit) return [];
  let entries;
  try {
    entries = await fs.readDir(dir);
  } catch {
    return [];
  }
  const nodes: NoteTreeNode[] = [];
  for (const entry of entries) {
    if (entry.name.startsWith(".") || isWriteLeftover(entry.name)) continue;
    const path = joinPath(dir, entry.name);
    if (entry.isDirectory) {
      if (entry.name.endsWith("_files")) continue;
      const children = await listNoteTree(fs, path, depth + 1);
      if (children.length > 0) nodes.push({ name: entry.name, path, isDir: true, children });
    } else if (isNoteFileName(entry.name)) {
      nodes.push({ name: entry.name, path, isDir: false });
    }
  }
  return nodes.sort(foldersFirst((a, b) => a.localeCompare(b)));
}

const flatDepthLimit = 12;

/**
 * Every note path below a folder, in listing order, thirteen levels deep and at most `limit`.
 * Linked folders are not followed; attachment folders are searched too.
 */
export async function listNotesFlat(
  fs: ShellFileSystem,
  dir: string,
  depth = 0,
  limit = Infinity,
  found: string[] = [],
): Promise<string[]> {
  if (depth > flatDepthLimit || found.length >= limit) return found;
  let entries;
  try {
    entries = await fs.readDir(dir);
  } catch {
    return found;
  }
  for (const entry of entries) {
    if (found.length >= limit) break;
    if (isWriteLeftover(entry.name)) continue;
    const path = joinPath(dir, entry.name);
    if (entry.isDirectory && !entry.isSymlink) {
      if (!entry.name.startsWith(".")) await listNotesFlat(fs, path, depth + 1, limit, found);
    } else if (isNoteFileName(entry.name)) {
      found.push(path);
    }
  }
  return found;
}

/** Whether anything exists at the path; false on any failure. */
export async function pathExists(fs: ShellFileSystem, path: string): Promise<boolean> {
  try {
    return await fs.exists(path);
  } catch {
    return false;
  }
}

/**
 * Whether a link's target exists. A folder window may not look outside its folder: a note path
 * there is assumed to exist; any other failure is thrown.
 */
export async function linkTargetExists(fs: ShellFileSystem, path: string): Promise<boolean> {
  try {
    return await fs.exists(path);
  } catch (error) {
    if (isFolderWindow() && isNotePath(path)) return true;
    throw error;
  }
}

/** The notes folder suggested on the Desktop, or null when the Desktop cannot be found. */
export async function suggestedNotesFolder(): Promise<{ desktop: string; folder: string } | null> {
  try {
    const desktop = await desktopDir();
    return { desktop, folder: joinPath(desktop, notesFolderName) };
  } catch {
    return null;
  }
}

/** "<base><ext>", else "<base> 2<ext>", "<base> 3<ext>" …: the first name free in `dir`. */
export async function uniqueName(fs: ShellFileSystem, dir: string, base: string, ext = ""): Promise<string> {
  for (let n = 1; ; n++) {
    const name = n === 1 ? base + ext : `${base} ${n}${ext}`;
    if (!(await pathExists(fs, joinPath(dir, name)))) return name;
  }
}

/** Makes a new empty note under a unique name; a provisional one is not announced yet. */
export async function createNote(
  fs: ShellFileSystem,
  dir: string,
  name = "Sin título",
  options: { provisional?: boolean } = {},
): Promise<string> {
  const path = joinPath(dir, await uniqueName(fs, dir, name, ".md"));
  if (options.provisional) addProvisionalPath(path);
  try {
    await fs.writeTextFile(path, "", { createNew: true });
  } catch (error) {
    if (options.provisional) removeProvisionalPath(path);
    throw error;
  }
  if (!options.provisional) emitFileEvent({ kind: "changed", path });
  return path;
}

const createAttempts = 5;

/** Makes a new note with a text under a unique name, choosing again when another writer took it. */
export async function createNoteWithText(
  fs: ShellFileSystem,
  dir: string,
  name: string,
  text: string,
  ext = ".md",
  announce = true,
): Promise<string> {
  for (let attempt = 1; ; attempt++) {
    const path = joinPath(dir, await uniqueName(fs, dir, name, ext));
    try {
      await fs.writeTextFile(path, text, { createNew: true });
    } catch (error) {
      if (attempt < createAttempts && (await pathExists(fs, path))) continue;
      throw error;
    }
    if (announce) emitFileEvent({ kind: "changed", path });
    return path;
  }
}

/** Makes a new folder under a unique name; a provisional one is not announced yet. */
export async function createFolder(
  fs: ShellFileSystem,
  dir: string,
  name = "Carpeta nueva",
  options: { provisional?: boolean } = {},
): Promise<string> {
  const path = joinPath(dir, await uniqueName(fs, dir, name));
  if (options.provisional) addProvisionalPath(path);
  try {
    await fs.mkdir(path);
  } catch (error) {
    if (options.provisional) removeProvisionalPath(path);
    throw error;
  }
  if (!options.provisional) emitFileEvent({ kind: "changed", path });
  return path;
}

/** Makes the folder with its missing parents when it does not exist; answers the path. */
export async function ensureDirectory(fs: ShellFileSystem, path: string): Promise<string> {
  if (!(await pathExists(fs, path))) await fs.mkdir(path, { recursive: true });
  return path;
}

/**
 * Renames an entry; never replaces another. A change of letter case alone goes through a
 * temporary name, since a file system that ignores case would take it for no change at all.
 */
export async function renameEntry(fs: ShellFileSystem, from: string, to: string): Promise<void> {
  if (from === to) return;
  if (from.toLowerCase() !== to.toLowerCase()) {
    if (await pathExists(fs, to)) throw new Error(takenNameSentence);
    await fs.rename(from, to);
    return;
  }
  const temporary = `${from}.corvela-${Date.now().toString(36)}`;
  await fs.rename(from, temporary);
  try {
    if (await pathExists(fs, to)) throw new Error(takenNameSentence);
    await fs.rename(temporary, to);
  } catch (error) {
    await fs.rename(temporary, from).catch(() => undefined);
    throw error;
  }
}

/** Sends an entry inside the notes folder `root` to the recycle bin; the command's sentence is thrown. */
export async function moveToTrash(path: string, root: string): Promise<void> {
  try {
    await callCommand("editor_trash_entry", { path, root });
  } catch (error) {
    throw new Error(typeof error === "string" ? error : String(error));
  }
}

/**
 * Writes `text` as the file `name` in the "respaldos" folder of the program's application-data
 * folder, replacing a file of that name and making the folder (with its parents) when missing.
 * Answers the written file's path. Failures are thrown.
 */
export async function writeBackupFile(fs: ShellFileSystem, name: string, text: string): Promise<string | null> {
  const folder = await ensureDirectory(fs, joinPath(await appDataDir(), backupFolderName));
  const path = joinPath(folder, name);
  await fs.writeTextFile(path, text);
  return path;
}
