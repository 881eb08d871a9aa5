// The note-file layer: every disk access of the page's documents, through the shell.
import { inDesktopShell } from "../shell/desktopShell";
import { exists, mkdir, writeTextFile } from "../shell/fileSystem";
import { appDataDir } from "../shell/paths";
import { joinPath } from "./notePaths";

const backupFolderName = "respaldos";

/**
 * Writes `text` as the file `name` in the "respaldos" folder of the program's application-data
 * folder, replacing a file of that name and making the folder (with its parents) when missing.
 * Answers the written file's path; null outside the desktop shell. Failures are thrown.
 */
export async function writeBackupFile(name: string, text: string): Promise<string | null> {
  if (!inDesktopShell()) return null;
  const folder = joinPath(await appDataDir(), backupFolderName);
  if (!(await exists(folder))) await mkdir(folder, { recursive: true });
  const path = joinPath(folder, name);
  await writeTextFile(path, text);
  return path;
}
