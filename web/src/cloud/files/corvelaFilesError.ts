// The one error of the cloud files client. Its message is chosen from its code and status; the
// mirror reads only the code and status and says things in its own words.

/** The codes of the client's failures. */
type CorvelaFilesCode =
  "offline" | "session" | "move" | "empty" | "foreign" | "contract" | "changed" | "timeout" | "http";

const messages: Record<Exclude<CorvelaFilesCode, "http">, string> = {
  offline: "Sin conexión a internet.",
  session: "Iniciá sesión en Corvela para copiar tus notas.",
  move: "La movida queda pendiente en Corvela. Tus archivos siguen en esta computadora.",
  empty: "Una nota vacía se copia a Corvela cuando tenga texto. Sigue en esta computadora.",
  foreign:
    "La carpeta movida tiene en Corvela archivos que no son notas. Movelos desde Archivos de Corvela y se terminará de copiar.",
  contract: "No se pudo leer la respuesta de Archivos de Corvela.",
  changed: "El archivo cambió en Archivos de Corvela. Se conservó allá.",
  timeout: "Archivos de Corvela no respondió a tiempo. Se volverá a intentar.",
};

function messageOf(code: CorvelaFilesCode, status: number): string {
  if (code !== "http") return messages[code];
  if (status === 507) return "No queda espacio en la empresa. Tu nota sigue en esta computadora.";
  if (status === 413) return "El archivo es muy grande. Sigue en esta computadora.";
  return "No se pudo copiar a Archivos de Corvela. Se volverá a intentar.";
}

/** A failure of the cloud files client. */
export class CorvelaFilesError extends Error {
  readonly code: CorvelaFilesCode;
  readonly status: number;

  constructor(code: CorvelaFilesCode, status = 0) {
    super(messageOf(code, status));
    this.name = "CorvelaFilesError";
    this.code = code;
    this.status = status;
  }
}

/** The failure of an answer that does not have the expected shape. */
export function contractError(): CorvelaFilesError {
  return new CorvelaFilesError("contract");
}
