// How the documents speak to the rest of the page: notices (shown as toasts by the application
// frame), the sidebar's reload request and the page's alert box.

/** The page event of a notice. */
export const noticeEvent = "editor-notice";
/** The page event on which the sidebar reads the notes folder again. */
export const treeRefreshEvent = "editor-tree-refresh";

/** What an "editor-notice" event carries. */
export interface Notice {
  message: string;
  kind: "ok" | "err";
}

/** Raises a notice for the user: a problem unless `kind` says it is good news. */
export function notify(message: string, kind: Notice["kind"] = "err"): void {
  window.dispatchEvent(new CustomEvent<Notice>(noticeEvent, { detail: { message, kind } }));
}

/** Asks the sidebar to read the notes folder again. */
export function refreshTree(): void {
  window.dispatchEvent(new Event(treeRefreshEvent));
}

/** Shows a blocking message in the page's own alert box. */
export function alertUser(message: string): void {
  window.alert(message);
}
