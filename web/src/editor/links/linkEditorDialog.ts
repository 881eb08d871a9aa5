// The "Editar enlace" dialog of a drawn file link: the shown name and the target change together
// in one edit of the link's text. Choosing a file outside the note's attachments folder copies it
// in first (unless it is a note), so that the program may open it later.
import { EditorSelection } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { destinationSuffix, linkPathFor, resolveLinkTarget } from "../../documents/noteLinks";
import { open } from "../../shell/dialogs";
import { fileLinkServices } from "./fileLinkServices";
import "./linkEditorDialog.css";

const changedSentence = "La nota cambió. Cerrá este diálogo y volvé a abrir el enlace.";
const unusableSentence = "Elegí un archivo o indicá una ruta relativa o URL de archivo válida.";
const pickFailedSentence = "No pude seleccionar el archivo. Podés editar la ruta.";
const prepareFailedSentence = "No pude preparar el archivo de destino.";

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

function field(labelText: string, value: string): { label: HTMLLabelElement; input: HTMLInputElement } {
  const label = element("label", "file-link-dialog-field");
  const input = element("input", "");
  input.type = "text";
  input.required = true;
  input.value = value;
  label.append(element("span", "", labelText), input);
  return { label, input };
}

/** The name as a link text: backslashes doubled, brackets escaped, line breaks made spaces. */
export function linkLabelText(name: string): string {
  return name
    .trim()
    .replace(/\\/g, "\\\\")
    .replace(/[[\]]/g, (bracket) => "\\" + bracket)
    .replace(/\r\n?|\n/g, " ");
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : "";
}

/** Opens the dialog for the link that spans `from`–`to` in `view`; answers the dialog element. */
export function openLinkEditor(
  view: EditorView,
  from: number,
  to: number,
  label: string,
  destination: string,
): HTMLDialogElement {
  const services = view.state.facet(fileLinkServices);
  const dialog = element("dialog", "close-note-dialog file-link-dialog");
  dialog.setAttribute("role", "dialog");
  dialog.setAttribute("aria-label", "Editar enlace");
  const form = element("form", "file-link-dialog-form");
  const name = field("Nombre visible", label);
  const target = field("Archivo de destino", destination);
  const alert = element("p", "file-link-dialog-error");
  alert.setAttribute("role", "alert");
  const pick = element("button", "file-link-dialog-pick", "Elegir archivo…");
  const cancel = element("button", "file-link-dialog-cancel", "Cancelar");
  const save = element("button", "file-link-dialog-save", "Guardar enlace");
  pick.type = cancel.type = "button";
  save.type = "submit";
  const actions = element("div", "file-link-dialog-actions");
  actions.append(pick, cancel, save);
  form.append(element("h2", "file-link-dialog-heading", "Editar enlace"), name.label, target.label, alert, actions);
  dialog.append(form);

  const doc = view.state.doc;
  const note = services?.activeNote() ?? null;
  const notePath = note?.path ?? null;
  const current = () => {
    const now = services?.activeNote() ?? null;
    return view.dom.isConnected && view.state.doc === doc && now?.id === note?.id && now?.path === notePath;
  };
  let closed = false;
  let saving = false;
  const close = () => {
    if (closed) return;
    closed = true;
    if (typeof dialog.close === "function" && dialog.open) dialog.close();
    dialog.remove();
    if (view.dom.isConnected) view.focus();
  };

  pick.disabled = !services?.opener.inShell() || notePath === null;
  const pickTarget = async () => {
    if (notePath === null) return;
    try {
      const chosen = await open({ title: "Elegir destino del enlace", directory: false });
      if (chosen !== null && !closed) target.input.value = linkPathFor(notePath, chosen);
    } catch {
      alert.textContent = pickFailedSentence;
    }
  };
  pick.addEventListener("click", () => void pickTarget());
  cancel.addEventListener("click", close);
  dialog.addEventListener("keydown", (event) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    close();
  });
  dialog.addEventListener("cancel", (event) => {
    event.preventDefault();
    close();
  });

  const submit = async (event: Event) => {
    event.preventDefault();
    if (saving) return;
    if (!current()) {
      alert.textContent = changedSentence;
      return;
    }
    const wanted = target.input.value.trim();
    const resolved = notePath === null ? null : resolveLinkTarget(notePath, wanted);
    if (services === null || notePath === null || resolved === null || /[\r\n\0]/.test(wanted)) {
      alert.textContent = unusableSentence;
      return;
    }
    const text = linkLabelText(name.input.value);
    if (text === "") return;
    saving = true;
    save.disabled = true;
    try {
      const linked = await services.files().prepareLinkTarget(notePath, resolved);
      if (closed || !current()) {
        alert.textContent = changedSentence;
        return;
      }
      const insert = `[${text}](${linkPathFor(notePath, linked)}${destinationSuffix(wanted)})`;
      view.dispatch({
        changes: { from, to, insert },
        selection: EditorSelection.cursor(from + insert.length),
        userEvent: "input",
      });
      close();
    } catch (error) {
      alert.textContent = messageOf(error) || prepareFailedSentence;
    } finally {
      saving = false;
      save.disabled = false;
    }
  };
  form.addEventListener("submit", (event) => void submit(event));

  document.body.append(dialog);
  // jsdom has no modal dialogs; there the dialog is merely open.
  if (typeof dialog.showModal === "function") dialog.showModal();
  else dialog.setAttribute("open", "");
  name.input.focus();
  return dialog;
}
