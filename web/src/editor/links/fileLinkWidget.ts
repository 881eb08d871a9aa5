// A Markdown link to a local file, drawn as its name and an "Editar" button. The name opens the
// target; the button opens the dialog that changes the name and the target.
import { WidgetType, type EditorView } from "@codemirror/view";
import { resolveLinkTarget } from "../../documents/noteLinks";
import { fileLinkServices } from "./fileLinkServices";
import { openLinkTarget } from "./linkClick";
import { openLinkEditor } from "./linkEditorDialog";

const unsavedSentence = "Guardá la nota y abrí el enlace desde la aplicación de escritorio.";

/** Opens the target of a drawn link from the note shown in `view`. */
function openFileLink(view: EditorView, destination: string): void {
  const services = view.state.facet(fileLinkServices);
  if (!services) return;
  const { opener } = services;
  const notePath = opener.notePath();
  const target = notePath === null ? null : resolveLinkTarget(notePath, destination);
  if (notePath === null || !opener.inShell()) {
    opener.notify(unsavedSentence);
    return;
  }
  if (target === null) {
    opener.notify("No encontré el archivo enlazado.");
    return;
  }
  void openLinkTarget(target, opener);
}

/**
 * One drawn file link. It knows the length of its Markdown, not where it stands: a link moved by
 * an edit before it stays the same widget, so its DOM (and its line) is not drawn again on every
 * key. Where it stands is read from its DOM when the edit button is pressed.
 */
export class FileLinkWidget extends WidgetType {
  constructor(
    readonly length: number,
    readonly label: string,
    readonly destination: string,
  ) {
    super();
  }

  eq(other: FileLinkWidget): boolean {
    return other.length === this.length && other.label === this.label && other.destination === this.destination;
  }

  toDOM(view: EditorView): HTMLElement {
    const link = document.createElement("span");
    link.className = "cm-file-link";
    const name = document.createElement("button");
    name.type = "button";
    name.className = "cm-file-link-name";
    name.textContent = this.label;
    name.title = `Abrir ${this.destination}`;
    name.addEventListener("click", (event) => {
      event.preventDefault();
      openFileLink(view, this.destination);
    });
    const edit = document.createElement("button");
    edit.type = "button";
    edit.className = "cm-file-link-edit";
    edit.textContent = "Editar";
    edit.title = "Cambiar nombre visible y archivo";
    edit.setAttribute("aria-label", `Editar enlace ${this.label}`);
    edit.addEventListener("click", (event) => {
      event.preventDefault();
      const from = view.posAtDOM(link);
      openLinkEditor(view, from, from + this.length, this.label, this.destination);
    });
    link.append(name, edit);
    return link;
  }

  ignoreEvent(): boolean {
    return true;
  }
}
