// One-time copies of the page's local settings into files, made before changes that could lose
// them. Each backup is made once per local storage; its marker key records that it was.
import type { NoteFiles } from "../documents/noteFilesPort";

/** The marker key of the first backup, and the default of `makeSettingsBackup`. */
export const defaultBackupMarkerKey = "corvela_editor_respaldo_carpetas_y_skins";

const settingsPrefix = "corvela_editor";
const markerPrefix = "corvela_editor_respaldo_";
// Secrets never reach a file in clear: the whole key is searched, so a folder name in a
// per-folder key ("Authors") also keeps that key out.
const secretPattern = /session|auth|token/i;
const assistantKey = "corvela_editor_ai";

/** Whether a local-storage key is a setting that a backup copies. */
function isBackedUpKey(key: string): boolean {
  if (!key.startsWith(settingsPrefix)) return false;
  if (key.startsWith(markerPrefix)) return false;
  return !secretPattern.test(key) && key.toLowerCase() !== assistantKey;
}

/** The settings a backup copies: key to stored text, unparsed, in the storage's key order. */
export function collectSettings(): Record<string, string> {
  const settings: Record<string, string> = {};
  for (let index = 0; index < localStorage.length; index++) {
    const key = localStorage.key(index);
    if (key === null || !isBackedUpKey(key)) continue;
    const text = localStorage.getItem(key);
    if (text !== null) settings[key] = text;
  }
  return settings;
}

/** The content of a backup file. Member order is part of the format. */
interface SettingsBackup {
  app: "Corvela Tessaro";
  antesDe: string;
  creado: string;
  datos: Record<string, string>;
}

/** "antes-de-<tag>-<creado with ':' and '.' as '-'>.json", safe as a file name everywhere. */
function backupFileName(tag: string, creado: string): string {
  return `antes-de-${tag}-${creado.replace(/[:.]/g, "-")}.json`;
}

/** The backup file's text: one JSON object without indentation. */
function backupText(tag: string, creado: string, datos: Record<string, string>): string {
  const backup: SettingsBackup = { app: "Corvela Tessaro", antesDe: tag, creado, datos };
  return JSON.stringify(backup);
}

/** Reads the storage once: the settings to copy, or null when this backup was made or the storage is unreadable. */
function settingsToBackUp(markerKey: string): Record<string, string> | null {
  try {
    if (localStorage.getItem(markerKey)) return null;
    return collectSettings();
  } catch {
    return null;
  }
}

/**
 * Makes the backup `tag` unless its marker is set. Reads the storage before its first wait, so
 * backups started together copy the same settings. Always resolves: a failure is only logged,
 * leaves no marker, and the next start tries again. `files` writes the backup file; note files
 * without a disk (outside the desktop shell) make no backup and read nothing.
 */
export async function makeSettingsBackup(
  files: Pick<NoteFiles, "onDisk" | "writeBackupFile">,
  tag: string,
  markerKey: string = defaultBackupMarkerKey,
): Promise<void> {
  if (!files.onDisk) return;
  const datos = settingsToBackUp(markerKey);
  if (datos === null) return;
  const creado = new Date().toISOString();
  try {
    const path = await files.writeBackupFile(backupFileName(tag, creado), backupText(tag, creado, datos));
    if (path !== null) localStorage.setItem(markerKey, JSON.stringify({ creado, donde: path }));
  } catch (error) {
    console.error("No pude escribir el respaldo en disco; lo intento al próximo arranque:", error);
  }
}
