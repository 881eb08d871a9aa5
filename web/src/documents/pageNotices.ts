// How the documents speak to the rest of the page: notices (shown as toasts by the application
// frame), the sidebar's reload request and the page's alert box.
import { emitPageEvent, pageEvent, type Notice } from "../events/pageEvents";

/** Raises a notice for the user: a problem unless `kind` says it is good news. */
export function notify(message: string, kind: Notice["kind"] = "err"): void {
  emitPageEvent(pageEvent.notice, { message, kind });
}

/** Asks the sidebar to read the notes folder again. */
export function refreshTree(): void {
  emitPageEvent(pageEvent.treeRefresh);
}

/** Shows a blocking message in the page's own alert box. */
export function alertUser(message: string): void {
  window.alert(message);
}
