// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { confirmDelete, type DeleteQuestion } from "./confirmDelete";

afterEach(() => document.body.replaceChildren());

const dialog = () => document.querySelector<HTMLDialogElement>("dialog.delete-entry-dialog");
const button = (text: string) => [...dialog()!.querySelectorAll("button")].find((b) => b.textContent === text)!;

describe("confirmDelete", () => {
  // [case, question, accessible name, heading, text]
  const cases: [string, DeleteQuestion, string, string, string][] = [
    [
      "a note",
      { name: "Compras", isDir: false, notes: 0 },
      "Borrar nota",
      "¿Borrar la nota «Compras»?",
      "Va a la Papelera de tu computadora. Desde ahí la podés recuperar.",
    ],
    [
      "an empty folder",
      { name: "Viejo", isDir: true, notes: 0 },
      "Borrar carpeta",
      "¿Borrar la carpeta «Viejo»?",
      "Está vacía. Va a la Papelera de tu computadora y desde ahí la podés recuperar.",
    ],
    [
      "a folder with one note",
      { name: "Uno", isDir: true, notes: 1 },
      "Borrar carpeta",
      "¿Borrar la carpeta «Uno»?",
      "Va a la Papelera de tu computadora con todo lo que tiene adentro (1 nota). Desde ahí la podés recuperar.",
    ],
    [
      "a folder with some notes",
      { name: "Trabajo", isDir: true, notes: 999 },
      "Borrar carpeta",
      "¿Borrar la carpeta «Trabajo»?",
      "Va a la Papelera de tu computadora con todo lo que tiene adentro (999 notas). Desde ahí la podés recuperar.",
    ],
    [
      "a folder at the counting limit",
      { name: "Archivo", isDir: true, notes: 1000 },
      "Borrar carpeta",
      "¿Borrar la carpeta «Archivo»?",
      "Va a la Papelera de tu computadora con todo lo que tiene adentro (más de 1000 notas). Desde ahí la podés recuperar.",
    ],
    [
      "a name that looks like markup stays text",
      { name: "<b>x</b>", isDir: false, notes: 0 },
      "Borrar nota",
      "¿Borrar la nota «<b>x</b>»?",
      "Va a la Papelera de tu computadora. Desde ahí la podés recuperar.",
    ],
    [
      "a name with a control that would turn it around",
      { name: "\u202Egpj.exe", isDir: false, notes: 0 },
      "Borrar nota",
      "¿Borrar la nota «[U+202E]gpj.exe»?",
      "Va a la Papelera de tu computadora. Desde ahí la podés recuperar.",
    ],
  ];
  it.each(cases)("asks about %s", async (_name, question, label, heading, text) => {
    const answer = confirmDelete(question);
    const shown = dialog()!;
    expect(shown.className).toBe("close-note-dialog delete-entry-dialog");
    expect(shown.open).toBe(true);
    expect(shown.getAttribute("aria-label")).toBe(label);
    expect(shown.querySelector("h2")!.textContent).toBe(heading);
    expect(shown.querySelector("b")).toBeNull();
    expect(shown.querySelector("p")!.textContent).toBe(text);
    expect([...shown.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Cancelar", "Borrar"]);
    expect(document.activeElement).toBe(button("Cancelar"));
    button("Cancelar").click();
    await answer;
  });

  it.each([
    ["Cancelar", false],
    ["Borrar", true],
  ] as const)("%s answers %s and removes the dialog", async (text, expected) => {
    const answer = confirmDelete({ name: "a", isDir: false, notes: 0 });
    button(text).click();
    expect(dialog()).toBeNull();
    await expect(answer).resolves.toBe(expected);
  });

  it("Escape answers false with its default prevented", async () => {
    const answer = confirmDelete({ name: "a", isDir: true, notes: 3 });
    const escape = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
    button("Cancelar").dispatchEvent(escape);
    expect(escape.defaultPrevented).toBe(true);
    expect(dialog()).toBeNull();
    await expect(answer).resolves.toBe(false);
  });

  it("the web view's own cancel of the modal answers false and is prevented", async () => {
    const answer = confirmDelete({ name: "a", isDir: false, notes: 0 });
    const cancel = new Event("cancel", { cancelable: true });
    dialog()!.dispatchEvent(cancel);
    expect(cancel.defaultPrevented).toBe(true);
    expect(dialog()).toBeNull();
    await expect(answer).resolves.toBe(false);
  });
});
