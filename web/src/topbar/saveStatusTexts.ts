// What the top bar says about the active note's save state.
import type { SaveStatus } from "./saveStatus";

/** The text and tooltip of a save status. */
interface SaveStatusText {
  text: string;
  tooltip: string;
}

/** The words of each status that shows something. */
export const saveStatusTexts: Record<NonNullable<SaveStatus>, SaveStatusText> = {
  failed: {
    text: "No se pudo guardar",
    tooltip: "Lo que escribiste sigue a salvo en esta computadora. Se vuelve a intentar solo.",
  },
  saving: {
    text: "Guardando…",
    tooltip: "Lo que escribís se guarda solo en el archivo de la nota.",
  },
  saved: {
    text: "Guardado",
    tooltip: "Todo lo escrito está en el archivo de la nota.",
  },
  waiting: {
    text: "Sin guardar",
    tooltip:
      "Elegí una carpeta para tus notas y esta nota se guarda sola ahí. Mientras tanto queda a salvo en esta computadora.",
  },
};
