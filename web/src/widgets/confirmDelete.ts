// The page's own question before a note or folder goes to the recycle bin: a modal dialog built
// from elements and text nodes only, so an entry's name never reaches markup.
import { showBidiControls } from "../documents/bidiControls";
import "./confirmDelete.css";

/** What is about to be deleted. */
export interface DeleteQuestion {
  /** The entry's name as the sidebar shows it. */
  name: string;
  isDir: boolean;
  /** For a folder, how many notes it holds, counted up to 1000; 0 for a note. */
  notes: number;
}

/** The folder's note count as the question words it. */
function notesCount(notes: number): string {
  if (notes >= 1000) return "más de 1000 notas";
  return notes === 1 ? "1 nota" : `${notes} notas`;
}

/** The heading of the question. */
function deleteHeading({ name, isDir }: DeleteQuestion): string {
  return `¿Borrar ${isDir ? "la carpeta" : "la nota"} «${showBidiControls(name)}»?`;
}

/** The text under the heading: where the entry goes, and for a folder what it takes along. */
function deleteText({ isDir, notes }: DeleteQuestion): string {
  if (!isDir) return "Va a la Papelera de tu computadora. Desde ahí la podés recuperar.";
  if (notes <= 0) return "Está vacía. Va a la Papelera de tu computadora y desde ahí la podés recuperar.";
  return `Va a la Papelera de tu computadora con todo lo que tiene adentro (${notesCount(notes)}). Desde ahí la podés recuperar.`;
}

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className: string,
  text?: string,
): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

/**
 * Asks whether to delete the entry; true only for "Borrar". The dialog removes itself after the
 * first answer.
 */
export function confirmDelete(question: DeleteQuestion): Promise<boolean> {
  return new Promise((resolve) => {
    const dialog = element("dialog", "close-note-dialog delete-entry-dialog");
    // The frame's shortcuts recognise dialogs by the attribute, not by the element's own role.
    dialog.setAttribute("role", "dialog");
    dialog.setAttribute("aria-label", question.isDir ? "Borrar carpeta" : "Borrar nota");
    const cancel = element("button", "delete-entry-cancel", "Cancelar");
    const confirm = element("button", "delete-entry-confirm", "Borrar");
    cancel.type = confirm.type = "button";
    const actions = element("div", "delete-entry-actions");
    actions.append(cancel, confirm);
    dialog.append(
      element("h2", "delete-entry-heading", deleteHeading(question)),
      element("p", "delete-entry-text", deleteText(question)),
      actions,
    );

    let answered = false;
    const answer = (value: boolean): void => {
      if (answered) return;
      answered = true;
      if (typeof dialog.close === "function" && dialog.open) dialog.close();
      dialog.remove();
      resolve(value);
    };
    cancel.addEventListener("click", () => answer(false));
    confirm.addEventListener("click", () => answer(true));
    dialog.addEventListener("keydown", (event) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      answer(false);
    });
    // The web view's own close request of a modal dialog (Escape, where it comes as "cancel").
    dialog.addEventListener("cancel", (event) => {
      event.preventDefault();
      answer(false);
    });

    document.body.append(dialog);
    // jsdom has no modal dialogs; there the dialog is merely open.
    if (typeof dialog.showModal === "function") dialog.showModal();
    else dialog.setAttribute("open", "");
    cancel.focus();
  });
}
