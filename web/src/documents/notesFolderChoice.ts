// Choosing where the notes live, from the sidebar, the first-run question and the top bar: whether
// the first-run question was answered, the suggested folder on the Desktop, and the rule that a
// notes folder lies inside the user's home folder — the native permission for the notes folder
// takes no other, so a folder outside would not open again after a restart.
import { homeDir } from "../shell/paths";
import type { EditorStoreApi } from "./editorState";
import { notesFolderName } from "./noteFiles";
import type { NoteFiles } from "./noteFilesPort";
import { isSameOrInside } from "./notePaths";
import { notify } from "./pageNotices";
import { errorText } from "./writeErrors";

/** The answer to the first-run question: a folder was chosen, or the question was postponed. */
type FolderChoice = "elegida" | "despues";

const choiceKey = "corvela_editor_carpeta_elegida";

/** Why a folder is refused; lower case, as every caller puts it after a prefix ending in ": ". */
export const homeFolderRuleText =
  "elegí una carpeta dentro de tu carpeta personal (por ejemplo, en el Escritorio o en Documentos). Las de afuera no se pueden volver a abrir cuando reiniciás la app.";

/** The stored answer, null while unanswered; "despues" when the storage cannot be read. */
export function folderChoice(): FolderChoice | null {
  try {
    const value = window.localStorage.getItem(choiceKey);
    return value === "elegida" || value === "despues" ? value : null;
  } catch {
    return "despues";
  }
}

/** Stores the answer; a storage that refuses it is left as it is. */
export function setFolderChoice(value: FolderChoice): void {
  try {
    window.localStorage.setItem(choiceKey, value);
  } catch {
    // Unanswered again at the next start, which only asks once more.
  }
}

function isWindowsPath(path: string): boolean {
  return /^[A-Za-z]:[\\/]/.test(path) || path.startsWith("\\\\");
}

/**
 * Whether `path` is the home folder or lies inside it. A Windows home compares without regard to
 * letter case; a POSIX one as written, with "/" alone as separator. When the home folder cannot
 * be resolved the native side is left to judge, so the answer is true.
 */
export async function isInsideHome(path: string): Promise<boolean> {
  let home: unknown;
  try {
    home = await homeDir();
  } catch {
    return true;
  }
  if (typeof home !== "string" || home === "") return true;
  const trimmed = home.replace(/[\\/]+$/, "");
  if (trimmed === "") return path.startsWith("/");
  if (isWindowsPath(trimmed)) return isSameOrInside(path.toLowerCase(), trimmed.toLowerCase());
  return isSameOrInside(path, trimmed);
}

async function insideHomeOrRefused(chosen: string | null): Promise<string | null> {
  if (chosen !== null && !(await isInsideHome(chosen))) throw new Error(homeFolderRuleText);
  return chosen;
}

/**
 * The suggested notes folder on the Desktop, created when missing; when it cannot be made, the
 * folder the user picks in the dialog instead (null when cancelled). A picked folder outside the
 * home folder fails with `homeFolderRuleText`.
 */
export async function createSuggestedFolder(files: NoteFiles): Promise<string | null> {
  const suggested = await files.suggestedNotesFolder();
  if (suggested !== null) {
    try {
      return await files.ensureDirectory(suggested.folder);
    } catch (error) {
      console.warn("No pude crear la carpeta sugerida:", error);
    }
  }
  const chosen = await files.pickNotesFolder({
    title: `Creá o elegí la carpeta «${notesFolderName}» en el Escritorio`,
    ...(suggested !== null ? { defaultPath: suggested.desktop } : {}),
  });
  return insideHomeOrRefused(chosen);
}

/**
 * The folder the user picks for the notes, null when cancelled; one outside the home folder
 * fails with `homeFolderRuleText`.
 */
export async function pickFolderInHome(files: NoteFiles): Promise<string | null> {
  return insideHomeOrRefused(await files.pickNotesFolder({ title: "Elegí la carpeta de tus notas" }));
}

/** The suggested folder on the Desktop, or another one the user picks. */
export type FolderKind = "suggested" | "other";

/** Asks for a notes folder of the kind; null when the user cancelled. Failures are thrown. */
export function askNotesFolder(files: NoteFiles, kind: FolderKind): Promise<string | null> {
  return kind === "suggested" ? createSuggestedFolder(files) : pickFolderInHome(files);
}

/** Makes the folder the notes folder, shows the sidebar and records that the question is answered. */
export function acceptNotesFolder(editor: EditorStoreApi, path: string): void {
  editor.getState().setVault(path);
  editor.getState().setSidebar(true);
  setFolderChoice("elegida");
}

/** "PREFIX: TEXT", or "PREFIX." when the error has no text. */
export function failureSentence(prefix: string, error: unknown): string {
  const text = errorText(error);
  return text === "" ? `${prefix}.` : `${prefix}: ${text}`;
}

/** Asks for and takes a notes folder; a failure becomes a toast, a cancelled dialog nothing. */
export async function chooseNotesFolder(editor: EditorStoreApi, kind: FolderKind): Promise<void> {
  try {
    const path = await askNotesFolder(editor.files, kind);
    if (path !== null) acceptNotesFolder(editor, path);
  } catch (error) {
    notify(failureSentence("No pude abrir la carpeta", error));
  }
}
