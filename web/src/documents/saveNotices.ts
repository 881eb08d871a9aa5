// What the save pipeline tells the user, and the names it gives the notes it makes to keep a text.
import { baseName, stripNoteExtension } from "./notePaths";

/** The label of the copy that keeps a text found in a note's file: "Clase (versión de afuera).md". */
export const outsideVersionLabel = "versión de afuera";

/** The title a document takes when another window holds its file. */
export function windowVersionTitle(title: string): string {
  return `${title} (versión de esta ventana)`;
}

function stemOf(path: string): string {
  return stripNoteExtension(baseName(path));
}

/** The fixed sentences of saving and saving as. */
export const saveSentences = {
  noNotesFolder: "No hay carpeta de notas.",
  saveAsChanged: "No se pudo guardar como: la nota cambió mientras elegías dónde. Volvé a intentarlo.",
  saveAsHeldElsewhere:
    "Esa nota está abierta en otra ventana de Corvela Tessaro. Elegí otro nombre; esta nota sigue abierta con sus cambios.",
  saveAsUnsavedTarget: "Esa nota tiene cambios que todavía no se pudieron guardar. Elegí otro nombre.",
  saveAsFailed: "No se pudo guardar. La nota sigue abierta con sus cambios.",
} as const;

/** A save of the document failed; it is tried again by itself. */
export function saveFailedNotice(title: string): string {
  return `No se pudo guardar «${title}». Lo que escribiste sigue a salvo en esta computadora y se vuelve a intentar solo.`;
}

/** The document's file is held by another window: its unsaved text went to the note at `path`. */
export function forkedNotice(title: string, path: string): string {
  return `«${title}» ya está abierta en otra ventana de Corvela Tessaro, que sigue con ese archivo. Lo que tenías sin guardar aquí quedó en «${stemOf(path)}».`;
}

// Why the file held another text: one the document never knew, or one written after it was read.
function outsideVersionReason(knewFile: boolean): string {
  return knewFile
    ? "cambió fuera de Corvela Tessaro mientras la tenías abierta"
    : "tenía en su archivo un texto distinto del que estaba abierto aquí";
}

/** The other text was kept in the note at `copy`, and the document's text written over the file. */
export function bothKeptNotice(title: string, knewFile: boolean, copy: string): string {
  return `«${title}» ${outsideVersionReason(knewFile)}. Quedó guardado lo que escribiste aquí, y la otra versión, en «${stemOf(copy)}».`;
}

/** The other text was kept in the note at `copy`, but the document's text could not be written yet. */
export function copyKeptWriteFailedNotice(title: string, knewFile: boolean, copy: string): string {
  return `«${title}» ${outsideVersionReason(knewFile)}: esa versión quedó en «${stemOf(copy)}». Lo que escribiste aquí sigue a salvo en esta computadora y se vuelve a intentar guardar solo.`;
}
