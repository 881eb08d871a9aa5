// Why a link's target did not open, said in the program's words. The shell refuses paths outside
// a window's scopes with texts meant for developers ("forbidden path: …", "not allowed to open
// path …"); a user gets a sentence that names the file and what to do instead.
import { baseName } from "../../documents/notePaths";

const fileScopeRefusal = /forbidden path/i;
const openerRefusal = /not allowed to open path/i;

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : "";
}

/** The sentence shown when opening `target` failed with `error`. */
export function openErrorSentence(error: unknown, target: string): string {
  const message = messageOf(error);
  const name = baseName(target) || target;
  if (fileScopeRefusal.test(message)) {
    return `Corvela Tessaro no tiene permiso para abrir «${name}». Solo puede abrir archivos que estén dentro de tu carpeta personal.`;
  }
  if (openerRefusal.test(message)) {
    return `Corvela Tessaro solo abre con otras aplicaciones los adjuntos guardados junto a la nota, y «${name}» está afuera. Con «Editar» en el enlace podés elegirlo de nuevo para copiarlo a los adjuntos.`;
  }
  return message || "No pude abrir el enlace.";
}
