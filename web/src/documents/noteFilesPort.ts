// The note files as the store and the views reach them: the note-file layer bound to one file
// system. The frame hands the page's to the store, over the shell's file service or with the
// answers of a page outside the shell (outsideShell.ts); tests bind one to a disk in memory.
import * as shellFileSystem from "../shell/fileSystem";
import { attachFiles, prepareLinkTarget, type AttachableFile, type AttachedFile } from "./attachments";
import { importDroppedItems, type DroppedFile, type DroppedItem, type ImportResult } from "./droppedItems";
import type { ShellFileSystem } from "./fileSystemPort";
import {
  allowNotesFolder,
  createFolder,
  createNote,
  createNoteWithText,
  ensureDirectory,
  linkTargetExists,
  listFolder,
  listFolders,
  listNotesFlat,
  listNoteTree,
  moveToTrash,
  pathExists,
  pickNoteFile,
  pickNotesFolder,
  pickSavePath,
  renameEntry,
  suggestedNotesFolder,
  uniqueName,
  writeBackupFile,
  type FolderEntry,
  type NoteTreeNode,
} from "./noteFiles";
import { readNoteText, writeNoteText } from "./noteText";

/** The note files of a window: every read, write, listing and dialog of notes goes through them. */
export interface NoteFiles {
  /** The file system underneath, for files that are no notes (images, the mirror's copies). */
  readonly fileSystem: ShellFileSystem;
  /**
   * Whether the notes live on a disk. False outside the desktop shell: a save then writes nothing
   * and answers whether anything is left unsaved, and the open notes are never read again.
   */
  readonly onDisk: boolean;
  /** Lets the file service reach the notes folder; a refusal only goes to the console. */
  allowNotesFolder(path: string): Promise<void>;
  /** Asks for the notes folder; null when cancelled. */
  pickNotesFolder(options?: { title?: string; defaultPath?: string }): Promise<string | null>;
  /** Asks for one note file to open; null when cancelled. */
  pickNoteFile(): Promise<string | null>;
  /** Asks where to save a note, proposing `name` in `folder`; null when cancelled. */
  pickSavePath(name?: string, folder?: string): Promise<string | null>;
  /** The visible children of a folder, in name order. Failures are thrown. */
  listFolder(dir: string): Promise<FolderEntry[]>;
  /** The children of several folders, or the text of each failure. Failures of the call are thrown. */
  listFolders(dirs: readonly string[]): Promise<(FolderEntry[] | string)[]>;
  /** The notes tree below a folder; folders without notes are left out. */
  listNoteTree(dir: string, depth?: number): Promise<NoteTreeNode[]>;
  /** Every note path below a folder, in listing order, at most `limit`. */
  listNotesFlat(dir: string, depth?: number, limit?: number, found?: string[]): Promise<string[]>;
  /** Whether anything exists at the path; false on any failure. */
  pathExists(path: string): Promise<boolean>;
  /** Whether a link's target exists; a folder window assumes so for notes it may not look at. */
  linkTargetExists(path: string): Promise<boolean>;
  /** The notes folder suggested on the Desktop, or null. */
  suggestedNotesFolder(): Promise<{ desktop: string; folder: string } | null>;
  /** The first free name "<base><ext>", "<base> 2<ext>" … in `dir`. */
  uniqueName(dir: string, base: string, ext?: string): Promise<string>;
  /** Makes a new empty note under a unique name; answers its path. */
  createNote(dir: string, name?: string, options?: { provisional?: boolean }): Promise<string>;
  /** Makes a new note with a text under a unique name; answers its path. */
  createNoteWithText(dir: string, name: string, text: string, ext?: string, announce?: boolean): Promise<string>;
  /** Makes a new folder under a unique name; answers its path. */
  createFolder(dir: string, name?: string, options?: { provisional?: boolean }): Promise<string>;
  /** Makes the folder with its missing parents when it does not exist; answers the path. */
  ensureDirectory(path: string): Promise<string>;
  /** Renames an entry; never replaces another. */
  renameEntry(from: string, to: string): Promise<void>;
  /** Sends an entry inside the notes folder `root` to the recycle bin. */
  moveToTrash(path: string, root: string): Promise<void>;
  /** Writes a settings backup in the program's data folder; answers its path, or null where there is none. */
  writeBackupFile(name: string, text: string): Promise<string | null>;
  /** Reads a note's text; a file that is not text fails with a `NotTextFileError`. */
  readNoteText(path: string): Promise<string>;
  /** Replaces the note file with the text, announcing it unless told not to. */
  writeNoteText(path: string, text: string, announce?: boolean): Promise<void>;
  /** Writes the files into the note's attachments folder, all or nothing. */
  attachFiles(notePath: string, files: readonly AttachableFile[]): Promise<AttachedFile[]>;
  /** The path to link from the note for a chosen file, copied into its attachments folder when needed. */
  prepareLinkTarget(notePath: string, targetPath: string): Promise<string>;
  /** Copies a drop of files and folders into `dir`. */
  importDroppedItems(dir: string, items: readonly DroppedItem[], files: readonly DroppedFile[]): Promise<ImportResult>;
}

/** The note files over `fs`, with the shell's dialogs, folders and commands. */
export function noteFilesOn(fs: ShellFileSystem): NoteFiles {
  return {
    fileSystem: fs,
    onDisk: true,
    allowNotesFolder,
    pickNotesFolder,
    pickNoteFile,
    pickSavePath,
    listFolder: (dir) => listFolder(fs, dir),
    listFolders: (dirs) => listFolders(fs, dirs),
    listNoteTree: (dir, depth) => listNoteTree(fs, dir, depth),
    listNotesFlat: (dir, depth, limit, found) => listNotesFlat(fs, dir, depth, limit, found),
    pathExists: (path) => pathExists(fs, path),
    linkTargetExists: (path) => linkTargetExists(fs, path),
    suggestedNotesFolder,
    uniqueName: (dir, base, ext) => uniqueName(fs, dir, base, ext),
    createNote: (dir, name, options) => createNote(fs, dir, name, options),
    createNoteWithText: (dir, name, text, ext, announce) => createNoteWithText(fs, dir, name, text, ext, announce),
    createFolder: (dir, name, options) => createFolder(fs, dir, name, options),
    ensureDirectory: (path) => ensureDirectory(fs, path),
    renameEntry: (from, to) => renameEntry(fs, from, to),
    moveToTrash,
    writeBackupFile: (name, text) => writeBackupFile(fs, name, text),
    readNoteText: (path) => readNoteText(fs, path),
    writeNoteText: (path, text, announce) => writeNoteText(fs, path, text, announce),
    attachFiles: (notePath, files) => attachFiles(fs, notePath, files),
    prepareLinkTarget: (notePath, targetPath) => prepareLinkTarget(fs, notePath, targetPath),
    importDroppedItems: (dir, items, files) => importDroppedItems(fs, dir, items, files),
  };
}

/** The note files of the desktop shell's file service. */
export function shellNoteFiles(): NoteFiles {
  return noteFilesOn(shellFileSystem);
}
