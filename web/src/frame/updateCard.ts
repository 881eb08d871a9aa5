// What the update card says in each phase, and how far its progress bar is.

/** Where the update overlay stands; it is drawn in every phase but "idle". */
export type UpdatePhase = "checking" | "idle" | "available" | "downloading" | "installing" | "failed";

/** The heading and the paragraph of the card. */
interface CardText {
  heading: string;
  paragraph: string;
}

const offerHeading = "Nueva versión de Corvela Tessaro";

/** The card's text in a shown phase; a failure shows its own text as the paragraph. */
export function cardText(phase: Exclude<UpdatePhase, "idle">, failureText: string): CardText {
  switch (phase) {
    case "checking":
      return { heading: "Buscando mejoras", paragraph: "Un momento. Tus notas estarán listas enseguida." };
    case "available":
      return {
        heading: offerHeading,
        paragraph: "Hay una mejora lista. Elegí cuándo instalarla para no interrumpir tu trabajo.",
      };
    case "downloading":
      return { heading: offerHeading, paragraph: "Descargando e instalando la mejora de forma segura." };
    case "installing":
      return { heading: offerHeading, paragraph: "Instalando. El editor se abrirá de nuevo al terminar." };
    case "failed":
      return { heading: offerHeading, paragraph: failureText };
  }
}

/** The downloaded share in percent, or null while the size is unknown (total 0). */
export function progressPercent(downloaded: number, total: number): number | null {
  return total > 0 ? Math.min(100, Math.round((downloaded * 100) / total)) : null;
}

/** The bar's width: the percentage, or a fixed 35 % while there is none. */
export function progressBarWidth(percent: number | null): string {
  return `${percent ?? 35}%`;
}

/** The caption under the bar. */
export function progressCaption(phase: UpdatePhase, percent: number | null): string {
  if (phase === "installing") return "Instalando…";
  return percent === null ? "Descargando…" : `Descargando… ${percent}%`;
}

/** The label of the button that goes on to the notes. */
export function laterLabel(firstTime: boolean): string {
  return firstTime ? "Continuar con mis notas" : "Más tarde";
}
