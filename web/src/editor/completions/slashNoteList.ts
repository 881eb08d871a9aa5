// The notes that the "note" slash command offers: those of the notes folder, and of the current
// note's own folder when that lies outside it.
import type { NoteTreeNode } from "../../documents/noteFiles";
import type { NoteFiles } from "../../documents/noteFilesPort";
import { dirName, isSameOrInside } from "../../documents/notePaths";

/**
 * The folders to list: the notes folder, and the note's folder when there is no notes folder
 * or it lies outside; without repeats or empty values.
 */
export function slashNoteFolders(vaultPath: string | null, notePath: string | null): string[] {
  const folders: string[] = [];
  if (vaultPath) folders.push(vaultPath);
  const own = notePath ? dirName(notePath) : "";
  if (own !== "" && (!vaultPath || !isSameOrInside(own, vaultPath)) && !folders.includes(own)) folders.push(own);
  return folders;
}

function notesOf(nodes: readonly NoteTreeNode[], out: string[]): void {
  for (const node of nodes) {
    if (node.isDir) notesOf(node.children ?? [], out);
    else out.push(node.path);
  }
}

/** The candidate note paths, without repeats and without the current note, in the locale's order. */
export async function listSlashNotes(
  files: NoteFiles,
  vaultPath: string | null,
  notePath: string | null,
): Promise<string[]> {
  const found: string[] = [];
  for (const folder of slashNoteFolders(vaultPath, notePath)) notesOf(await files.listNoteTree(folder), found);
  return [...new Set(found)].filter((path) => path !== notePath).sort((a, b) => a.localeCompare(b));
}
