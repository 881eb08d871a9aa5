// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { linkLabelText } from "./linkEditorDialog";
import { stateStr } from "../testing/editorFixture";
import { noteTab, setUpHost, type HostHarness } from "../testing/editorHost";

let h: HostHarness;
afterEach(() => h.end());

const view = () => h.host.view!;
const pdf = new Uint8Array([0x25, 0x50, 0x44, 0x46]);

function show(content: string, extra = {}): void {
  h = setUpHost({ "/home/ana/Notas/Plan.md": content, "/home/ana/Notas/otra.md": "otra" });
  h.fs.setBytes("/home/ana/Notas/Plan_files/plan.pdf", pdf);
  h.fs.setBytes("/home/ana/Documentos/informe.pdf", pdf);
  h.showTabs([noteTab("Plan", content, extra)]);
}

interface Dialog {
  element: HTMLDialogElement;
  name: HTMLInputElement;
  target: HTMLInputElement;
  alert: HTMLElement;
  pick: HTMLButtonElement;
  submit(): void;
}

function openDialog(): Dialog {
  view().dom.querySelector<HTMLButtonElement>(".cm-file-link-edit")!.click();
  const element = document.querySelector<HTMLDialogElement>("dialog.file-link-dialog")!;
  const [name, target] = [...element.querySelectorAll("input")];
  return {
    element,
    name: name!,
    target: target!,
    alert: element.querySelector('[role="alert"]')!,
    pick: element.querySelector(".file-link-dialog-pick")!,
    submit: () => void element.querySelector("form")!.dispatchEvent(new Event("submit", { cancelable: true })),
  };
}

const isOpen = () => document.querySelector("dialog.file-link-dialog") !== null;

describe("the link dialog", () => {
  it("shows the link's name and target, and saves a new name as one edit with the cursor after it", async () => {
    show("ver [Plan](Plan_files/plan.pdf#page=2) fin");
    const dialog = openDialog();
    expect([dialog.element.getAttribute("aria-label"), dialog.name.value, dialog.target.value]).toEqual([
      "Editar enlace",
      "Plan",
      "Plan_files/plan.pdf#page=2",
    ]);
    expect(document.activeElement).toBe(dialog.name);
    dialog.name.value = "  El [plan] \\ nuevo ";
    dialog.submit();
    await vi.waitFor(() => expect(isOpen()).toBe(false));
    expect(stateStr(view().state)).toBe("ver [El \\[plan\\] \\\\ nuevo](Plan_files/plan.pdf#page=2)| fin");
    // A text field holds no line breaks; a name that brings one gets a space.
    expect(linkLabelText("uno\r\ndos")).toBe("uno dos");
  });

  it("copies a target from outside the attachments folder into it and links the copy; a note is linked where it is", async () => {
    show("ver [Plan](Plan_files/plan.pdf) fin");
    let dialog = openDialog();
    dialog.target.value = "../Documentos/informe.pdf";
    dialog.submit();
    await vi.waitFor(() => expect(isOpen()).toBe(false));
    expect(view().state.doc.toString()).toBe("ver [Plan](Plan_files/informe.pdf) fin");
    expect(h.fs.has("/home/ana/Notas/Plan_files/informe.pdf")).toBe(true);
    expect(h.fs.has("/home/ana/Documentos/informe.pdf")).toBe(true);

    dialog = openDialog();
    dialog.target.value = "otra.md";
    dialog.submit();
    await vi.waitFor(() => expect(isOpen()).toBe(false));
    expect(view().state.doc.toString()).toBe("ver [Plan](otra.md) fin");
  });

  it("edits a link where it stands after text typed before it, with the link drawn once", async () => {
    show("ver [Plan](Plan_files/plan.pdf) fin");
    const drawn = view().dom.querySelector(".cm-file-link");
    view().dispatch({ changes: { from: 0, insert: "Hoy " } });
    expect(view().dom.querySelector(".cm-file-link")).toBe(drawn);
    const dialog = openDialog();
    dialog.name.value = "Plan nuevo";
    dialog.submit();
    await vi.waitFor(() => expect(isOpen()).toBe(false));
    expect(view().state.doc.toString()).toBe("Hoy ver [Plan nuevo](Plan_files/plan.pdf) fin");
  });

  // [destination typed, sentence shown]
  const refused: [string, string][] = [
    ["https://example.org/plan.pdf", "Elegí un archivo o indicá una ruta relativa o URL de archivo válida."],
    ["#arriba", "Elegí un archivo o indicá una ruta relativa o URL de archivo válida."],
    ["Plan_files/falta.pdf", "No encontré el archivo de destino."],
  ];
  it.each(refused)("keeps the dialog open with a sentence for %j", async (destination, sentence) => {
    show("[Plan](Plan_files/plan.pdf)");
    const dialog = openDialog();
    dialog.target.value = destination;
    dialog.submit();
    await vi.waitFor(() => expect(dialog.alert.textContent).toBe(sentence));
    expect(isOpen()).toBe(true);
    expect(view().state.doc.toString()).toBe("[Plan](Plan_files/plan.pdf)");
  });

  it("refuses to save over a note that changed since the dialog opened", async () => {
    show("[Plan](Plan_files/plan.pdf) fin");
    const dialog = openDialog();
    view().dispatch({ changes: { from: view().state.doc.length, insert: "!" } });
    dialog.submit();
    await vi.waitFor(() =>
      expect(dialog.alert.textContent).toBe("La nota cambió. Cerrá este diálogo y volvé a abrir el enlace."),
    );
    expect(view().state.doc.toString()).toBe("[Plan](Plan_files/plan.pdf) fin!");
  });

  it("puts a chosen file's relative path into the target field, and says so when the file dialog fails", async () => {
    show("[Plan](Plan_files/plan.pdf)");
    const dialog = openDialog();
    h.commands["plugin:dialog|open"] = () => "/home/ana/Documentos/informe.pdf";
    dialog.pick.click();
    await vi.waitFor(() => expect(dialog.target.value).toBe("../Documentos/informe.pdf"));
    h.commands["plugin:dialog|open"] = () => {
      throw "dialog failed";
    };
    dialog.pick.click();
    await vi.waitFor(() =>
      expect(dialog.alert.textContent).toBe("No pude seleccionar el archivo. Podés editar la ruta."),
    );
  });

  it("cannot choose a file for a note without path; Escape closes and removes the dialog", () => {
    show("[Plan](plan.pdf)", { path: null });
    const dialog = openDialog();
    expect(dialog.pick.disabled).toBe(true);
    dialog.element.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true }));
    expect(isOpen()).toBe(false);
    expect(view().state.doc.toString()).toBe("[Plan](plan.pdf)");
  });
});
