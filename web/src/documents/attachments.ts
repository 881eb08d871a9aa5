// Files a note links to: copied into the note's attachments folder, or linked where they are.
import { homeDir } from "../shell/paths";
import { emitFileEvent } from "./changeBus";
import type { ShellFileSystem } from "./fileSystemPort";
import { ensureDirectory, pathExists } from "./noteFiles";
import { relativeLinkPath } from "./noteLinks";
import { attachmentsFolderOf, baseName, isNotePath, joinPath } from "./notePaths";

/** A file handed over to be attached: a picked or dropped file, or bytes read from disk. */
export interface AttachableFile {
  name: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/** A file written into an attachments folder. */
export interface AttachedFile {
  path: string;
  name: string;
}

function cleanAttachmentName(name: string): string {
  const last = name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
  return last.replace(/[\u0000-\u001f]/g, "").trim() || "archivo";
}

function splitExtension(name: string): [string, string] {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ""];
}

async function freeAttachmentName(fs: ShellFileSystem, folder: string, name: string): Promise<string> {
  const [base, ext] = splitExtension(name);
  for (let n = 1; ; n++) {
    const candidate = n === 1 ? name : `${base} (${n})${ext}`;
    if (!(await pathExists(fs, joinPath(folder, candidate)))) return candidate;
  }
}

/**
 * Writes the files into the note's attachments folder under free names. All or nothing: when one
 * fails, the ones already written are removed again and nothing is announced.
 */
export async function attachFiles(
  fs: ShellFileSystem,
  notePath: string,
  files: readonly AttachableFile[],
): Promise<AttachedFile[]> {
  const folder = attachmentsFolderOf(notePath);
  const written: AttachedFile[] = [];
  try {
    await ensureDirectory(fs, folder);
    for (const file of files) {
      const name = await freeAttachmentName(fs, folder, cleanAttachmentName(file.name));
      const path = joinPath(folder, name);
      const bytes = new Uint8Array(await file.arrayBuffer());
      await fs.writeFile(path, bytes, { createNew: true });
      written.push({ path, name });
    }
  } catch (error) {
    for (const file of written) await fs.remove(file.path).catch(() => undefined);
    throw error;
  }
  for (const file of written) emitFileEvent({ kind: "changed", path: file.path });
  return written;
}

function leavesFolder(relative: string): boolean {
  return relative === ".." || relative.startsWith("../");
}

/**
 * The path to link from the note for a chosen file: a note or a file already in the attachments
 * folder is linked in place, any other file is copied into the attachments folder first.
 */
export async function prepareLinkTarget(fs: ShellFileSystem, notePath: string, targetPath: string): Promise<string> {
  if (!(await pathExists(fs, targetPath))) throw new Error("No encontré el archivo de destino.");
  if (isNotePath(targetPath)) {
    // Read once, so that a note this window may not read fails here rather than when followed.
    await fs.readTextFile(targetPath);
    return targetPath;
  }
  const folder = attachmentsFolderOf(notePath);
  // The system handler opens only files inside attachments folders below the home folder.
  if (leavesFolder(relativeLinkPath(joinPath(await homeDir(), "nota.md"), folder))) {
    throw new Error("Guardá la nota en tu carpeta de usuario para poder abrir sus adjuntos.");
  }
  if (!leavesFolder(relativeLinkPath(joinPath(folder, "nota.md"), targetPath))) return targetPath;
  const bytes = await fs.readFile(targetPath);
  const [copy] = await attachFiles(fs, notePath, [
    { name: baseName(targetPath), arrayBuffer: async () => bytes.slice().buffer },
  ]);
  return copy!.path;
}
