// Failures of the disk turned into sentences a teacher can act on.
import type { NoteFiles } from "./noteFilesPort";
import { baseName } from "./notePaths";
import { boundFolder } from "./windowRegistry";

/** The message of an error object, a text itself, else "". */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  if (typeof error === "object" && error !== null && typeof (error as { message?: unknown }).message === "string") {
    return (error as { message: string }).message;
  }
  return "";
}

/** "a. b" when b is not empty, else "a.". */
export function joinSentences(a: string, b: string): string {
  return b === "" ? `${a}.` : `${a}. ${b}`;
}

// The shell ends an operating-system failure with "(os error N)", N being Linux's errno. The
// designed rule names Windows codes; here the codes are read by meaning: EPERM (1), EACCES (13)
// and EROFS (30) say the system keeps the program from writing there. Any other failure (a full
// disk, ENOSPC; an input/output error, EIO; a vanished entry, ENOENT) is no matter of permission,
// and its own text is shown.
const refusedWriteErrnos = new Set([1, 13, 30]);

function osErrno(text: string): number | null {
  const match = /os error (\d+)/.exec(text);
  return match ? Number(match[1]) : null;
}

/** The sentence for a failed write into `path` (the folder written into, or the note's folder). */
export async function explainWriteError(
  files: Pick<NoteFiles, "pathExists">,
  error: unknown,
  path: string,
): Promise<string> {
  const text = errorText(error);
  const name = baseName(path) || path;
  if (/forbidden path/i.test(text)) {
    const folder = boundFolder();
    if (folder !== null) {
      return `Esta ventana solo puede escribir en «${baseName(folder) || folder}» y lo que tiene adentro: «${name}» queda afuera.`;
    }
    return `Corvela Tessaro no tiene permiso para escribir en «${name}». Elegí una carpeta dentro de tu carpeta personal con «Cambiar de carpeta».`;
  }
  if (path !== "" && !(await files.pathExists(path))) {
    return `No encuentro la carpeta «${name}». Puede que la hayan movido o borrado.`;
  }
  const errno = osErrno(text);
  if (errno !== null && refusedWriteErrnos.has(errno)) {
    if (/windows/i.test(navigator.userAgent)) {
      return `Windows no deja escribir en «${name}». Suele ser la protección contra ransomware o el antivirus: permití Corvela Tessaro en Seguridad de Windows › Protección contra ransomware, o elegí otra carpeta.`;
    }
    return `macOS no deja escribir en «${name}». Activá Corvela Tessaro en Configuración del Sistema › Privacidad y seguridad › Archivos y carpetas, o elegí otra carpeta.`;
  }
  return text;
}

// Reading: EPERM (1) and EACCES (13), like a path outside the window's scopes, say the program may
// not read the file; EIO (5) says the disk failed. Other failures give no sentence of their own.
const refusedReadErrnos = new Set([1, 13]);
const inputOutputErrno = 5;

/**
 * The sentence that says why a file could not be read, or "" when there is nothing a teacher
 * could act on: the shell's own text is English and belongs in the log.
 */
export function explainReadError(error: unknown): string {
  const text = errorText(error);
  const errno = osErrno(text);
  if (/forbidden path/i.test(text) || (errno !== null && refusedReadErrnos.has(errno))) {
    return "Corvela Tessaro no tiene permiso para leer ese archivo.";
  }
  if (errno === inputOutputErrno) return "El disco dio un error al leer el archivo.";
  return "";
}
