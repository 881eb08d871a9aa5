// What the mirror tells the user, and how an error of either side becomes a notice. Errors are
// read only by their status, code, name and type; their own text is never shown.

/** The notices of the mirror engine and its pass. */
export const mirrorNotices = {
  loadFailed: "No se pudo recuperar la lista de pendientes. Tus archivos siguen en esta computadora.",
  saveFailed:
    "No se pudo guardar la lista de pendientes. Tus archivos siguen en esta computadora; dejá la app abierta para volver a intentar.",
  invalidName: "No se pudo copiar un archivo con ese nombre. Tus archivos siguen en esta computadora.",
  malformedCloudEntry: "No se pudo traer un archivo con ese nombre desde Corvela.",
  foreignCloudEntry:
    "Hay archivos en Corvela que no pertenecen a las notas ni sus adjuntos. Se conservaron en Corvela.",
  sameNameInCloud: "Hay archivos con el mismo nombre en Corvela. Tus archivos siguen en esta computadora.",
  vanished: "Una nota que quitaste de esta carpeta se conservó en Corvela. No se volverá a crear en esta computadora.",
  suppression: "Un cambio sigue pendiente en Corvela. Tus archivos quedan como los dejaste en esta computadora.",
  folderFileClash: "Una carpeta y un archivo tienen el mismo nombre. Tus archivos siguen en esta computadora.",
  conflict: "La nota cambió en los dos lugares. Se conservó el último guardado.",
  noSpace: "No hay espacio disponible en Corvela. La nota sigue en esta computadora y queda pendiente.",
  tooLarge: "El archivo es demasiado grande para Corvela. Sigue en esta computadora y queda pendiente.",
  foreignMove:
    "La carpeta movida tiene en Corvela archivos que no son notas. Movelos desde Archivos de Corvela y se terminará de copiar.",
  generic: "No se pudo copiar a Corvela. Tus archivos siguen en esta computadora y se volverá a intentar.",
  rootMissing:
    "No encuentro tus notas en Archivos de Corvela. No se copia nada hasta encontrarlas: tus archivos siguen en esta computadora y se volverá a intentar.",
} as const;

/** The notices of the controller that binds the notes folder to an account and feeds its engine. */
export const controllerNotices = {
  bindingsSaveFailed:
    "No se pudo recordar la cuenta de esta carpeta. Tus notas siguen en esta computadora; dejá la app abierta para volver a intentar.",
  ignoredName:
    "Hay un archivo con un nombre que Corvela no admite. Sigue en esta computadora; las otras notas se siguen copiando.",
  /** The failure of every call of the remote side while no account may use it. */
  waitingForSignIn: "La copia de Corvela espera a que iniciés sesión.",
} as const;

/** The texts of the disk side's failures. */
export const diskSentences = {
  tooLarge: "El archivo es demasiado grande para Corvela. Sigue en esta computadora.",
  cap: "El límite de la copia no es válido.",
  rootGone: "La carpeta de notas ya no está disponible.",
  traverse: "La copia no puede atravesar un enlace o un archivo.",
  changed: "El archivo cambió mientras se leía. Se volverá a intentar.",
  missing: "No encuentro el archivo de la copia.",
  notMirrorable: "Ese archivo no pertenece a las notas ni sus adjuntos.",
  badTime: "La fecha de la copia no es válida.",
  unverified: "No pude comprobar la copia guardada.",
  fileInTheWay: "Ya hay un archivo donde iría la carpeta de la copia.",
  folderChanged: "La carpeta de notas cambió. Se volverá a intentar.",
} as const;

/** Asked when the notes' folder in the cloud stays missing, before another is made in its place. */
export const newRootQuestion =
  "No encuentro en Archivos de Corvela la carpeta «Corvela-Tessaro», donde se copiaban estas notas. ¿Querés crearla de nuevo y volver a copiar ahí las notas de esta computadora?";

/** A local note and a cloud note of one path that the mirror keeps apart. */
export function otherNoteNotice(path: string): string {
  return `Hay otra nota llamada «${path}» en Corvela. Cambiá el nombre de una para copiar las dos.`;
}

/** A folder below the deepest level the mirror copies, left out on both sides with all it holds. */
export function tooDeepNotice(path: string): string {
  return `La carpeta «${path}» está a más de 64 niveles dentro de la carpeta de notas y no se copia. Movela más arriba para copiarla; las otras notas se siguen copiando.`;
}

/** Both sides changed: the later one stays, the other was kept as a copy beside it. */
export function bothKeptNotice(copyPath: string): string {
  return `La nota cambió en los dos lugares. Se conservaron las dos versiones: la otra quedó en «${copyPath}».`;
}

/** A note deleted here that changed elsewhere since: the later version came back. */
export function deletedNoteBackNotice(path: string): string {
  return `La nota «${path}» cambió en otro lugar después de que la borraste, así que volvió con esos cambios. Lo que borraste quedó en la Papelera.`;
}

/** A note moved here that changed elsewhere at its old place since: that version came back there. */
export function movedNoteBackNotice(path: string, to: string): string {
  return `La nota «${path}» cambió en otro lugar después de que la moviste, así que volvió a su lugar con esos cambios. Tu versión quedó en «${to}».`;
}

/** A note emptied on this computer: the empty text does not reach the cloud. */
export function emptiedNoteNotice(path: string): string {
  return `«${path}» quedó vacía en esta computadora. Una nota vacía no se copia a Corvela: allá se conserva su versión anterior.`;
}

interface ErrorFields {
  status?: unknown;
  statusCode?: unknown;
  code?: unknown;
  name?: unknown;
}

function fields(error: unknown): ErrorFields {
  return typeof error === "object" && error !== null ? error : {};
}

/** The numeric status of an error: `status`, else `statusCode`. */
export function errorStatus(error: unknown): number | undefined {
  const { status, statusCode } = fields(error);
  const value = status ?? statusCode;
  return typeof value === "number" ? value : undefined;
}

/** The `code` of an error, when it has a text one. */
export function errorCode(error: unknown): string | undefined {
  const { code } = fields(error);
  return typeof code === "string" ? code : undefined;
}

/** Whether the error ends a whole pass rather than one path: the session, the network, an abort. */
export function endsPass(error: unknown): boolean {
  const code = errorCode(error);
  return (
    errorStatus(error) === 401 ||
    code === "session" ||
    code === "offline" ||
    fields(error).name === "AbortError" ||
    error instanceof TypeError
  );
}

/** The notice of a failed call or pass; null for a refused empty note, which says nothing here. */
export function failureNotice(error: unknown): string | null {
  const status = errorStatus(error);
  if (status === 507) return mirrorNotices.noSpace;
  if (status === 413) return mirrorNotices.tooLarge;
  const code = errorCode(error);
  if (code === "empty") return null;
  if (code === "foreign") return mirrorNotices.foreignMove;
  return mirrorNotices.generic;
}
