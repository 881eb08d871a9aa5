// Which sentence the person reads when a collection call fails.
import { errorCode } from "./collectionItem";

export const sessionClosedText = "Tu sesión de Corvela se cerró. Entrá de nuevo con tu cuenta para ver Mis notas.";
export const loadOfflineText =
  "Sin conexión a internet. Mis notas vuelve cuando haya conexión. Tus notas guardadas en esta computadora siguen aquí.";
export const loadFailedText = "No se pudo cargar Mis notas. Volvé a intentarlo.";

const addTooLongNotice = "Es demasiado largo. En Mis notas podés guardar hasta 20.000 letras por nota o enlace.";
const addFailedNotice = "No se pudo guardar. Lo que escribiste sigue en la caja; volvé a intentarlo.";
const itemGoneNotice = "Este item ya no existe: lo borraron en otro lugar.";
const badAddressNotice = "Esa dirección no es un enlace válido. Lo que escribiste sigue ahí.";
const editFailedNotice = "No se pudo guardar. Lo que escribiste sigue ahí; volvé a intentarlo.";
export const deleteFailedNotice = "No se pudo eliminar. Sigue en Mis notas. Volvé a intentarlo.";
export const openLinkFailedNotice = "No se pudo abrir el enlace en el navegador.";

const messageOf = (error: unknown): string =>
  error instanceof Error ? error.message : typeof error === "string" ? error : "";

/** Whether the browser reports being offline (its online flag is false). */
function browserOffline(): boolean {
  return typeof navigator !== "undefined" && navigator.onLine === false;
}

/** The load error's sentence: a closed session, the page offline, or any other failure. */
export function collectionLoadErrorText(error: unknown, offline: boolean = browserOffline()): string {
  const code = errorCode(error);
  if (code === "42501" || code === "PGRST301" || /jwt|token/i.test(messageOf(error))) return sessionClosedText;
  return offline ? loadOfflineText : loadFailedText;
}

/** The load error offers the sign-in when it speaks of the session, else another try. */
export function loadErrorAsksSignIn(text: string): boolean {
  return text.includes("sesión");
}

export function addFailureNotice(error: unknown): string {
  return errorCode(error) === "22001" ? addTooLongNotice : addFailedNotice;
}

/** What a failed edit does: its notice, and whether the item leaves the list (deleted elsewhere). */
export function editFailure(error: unknown, kind: string): { notice: string; itemGone: boolean } {
  const code = errorCode(error);
  if (code === "P0002") return { notice: itemGoneNotice, itemGone: true };
  if (code === "22023" && kind === "link") return { notice: badAddressNotice, itemGone: false };
  return { notice: editFailedNotice, itemGone: false };
}
