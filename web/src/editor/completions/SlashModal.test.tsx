// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { SlashModal, type SlashModalProps } from "./SlashModal";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.replaceChildren();
});

const notes = ["/home/ana/Notas/Canción.md", "/home/ana/Notas/sub/Plan.markdown", "/home/ana/Otras/Lista.txt"];

function render(props: Partial<SlashModalProps> = {}) {
  const calls = { attach: [] as File[][], link: [] as string[], close: 0 };
  const full: SlashModalProps = {
    mode: "note",
    notes,
    notesLoading: false,
    rootPath: "/home/ana/Notas",
    onAttach: async (files) => void calls.attach.push(files),
    onLinkNote: async (path) => void calls.link.push(path),
    pickNoteFile: async () => null,
    onClose: () => void calls.close++,
    ...props,
  };
  const element = document.createElement("div");
  document.body.append(element);
  root = createRoot(element);
  act(() => root!.render(<SlashModal {...full} />));
  return calls;
}

const dialog = () => document.querySelector<HTMLElement>(".slash-modal")!;
const options = () => [...document.querySelectorAll<HTMLElement>('[role="option"]')];
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text)!;
const search = () => document.querySelector<HTMLInputElement>(".slash-note-search")!;
const alertText = () => document.querySelector('[role="alert"]')?.textContent ?? null;

function type(input: HTMLInputElement, value: string): void {
  act(() => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const key = (target: Element, name: string) =>
  act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true })));

describe("the note dialog", () => {
  it("shows each note's name in bold and its path relative to the notes folder", () => {
    render();
    expect(dialog().getAttribute("aria-label")).toBe("Enlazar otra nota");
    expect(document.querySelector('[role="listbox"]')!.getAttribute("aria-label")).toBe("Notas");
    expect(
      options().map((o) => [o.querySelector("strong")!.textContent, o.querySelector("span")!.textContent]),
    ).toEqual([
      ["Canción", "Canción.md"],
      ["Plan", "sub/Plan.markdown"],
      ["Lista", "/home/ana/Otras/Lista.txt"],
    ]);
    expect(document.activeElement).toBe(search());
  });

  it("writes out the controls that would turn a note's name around", () => {
    render({ notes: ["/home/ana/Notas/\u202Egpj.exe.md"] });
    expect(options().map((o) => o.textContent)).toEqual(["[U+202E]gpj.exe[U+202E]gpj.exe.md"]);
  });

  it("finds Canción.md for the query cancion and links the highlighted note on Enter", () => {
    const calls = render();
    type(search(), "cancion");
    expect(options().map((o) => o.querySelector("strong")!.textContent)).toEqual(["Canción"]);
    key(search(), "Enter");
    expect(calls.link).toEqual(["/home/ana/Notas/Canción.md"]);
  });

  it("moves the highlight with Down and Up without wrapping, and back to the first on a new query", () => {
    render();
    const highlighted = () => options().findIndex((o) => o.getAttribute("aria-selected") === "true");
    key(search(), "ArrowUp");
    expect(highlighted()).toBe(0);
    for (let i = 0; i < 4; i++) key(search(), "ArrowDown");
    expect(highlighted()).toBe(2);
    type(search(), "a");
    expect(highlighted()).toBe(0);
  });

  it("tells while notes are listed and when none matches", () => {
    render({ notesLoading: true });
    expect(document.querySelector(".slash-note-message")!.textContent).toBe("Buscando notas…");
    act(() => root!.unmount());
    render();
    type(search(), "zzz");
    expect(document.querySelector(".slash-note-message")!.textContent).toBe("No encontré notas con ese nombre.");
  });

  it("shows a failed link's message, or its own sentence for one without message", async () => {
    let fail: unknown = new Error("Elegí otra nota.");
    render({ onLinkNote: async () => Promise.reject(fail) });
    await act(async () => options()[0]!.click());
    expect(alertText()).toBe("Elegí otra nota.");
    fail = new Error("");
    await act(async () => options()[0]!.click());
    expect(alertText()).toBe("No se pudo enlazar la nota.");
  });
});

describe("the file dialog", () => {
  const choose = (files: File[]) => {
    const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
    Object.defineProperty(input, "files", { value: files, configurable: true });
    act(() => void input.dispatchEvent(new Event("change", { bubbles: true })));
  };

  it("attaches the chosen files, which replace the earlier choice, and closes", async () => {
    const calls = render({ mode: "file" });
    expect(dialog().getAttribute("aria-label")).toBe("Adjuntar archivos");
    expect(button("Adjuntar").hasAttribute("disabled")).toBe(true);
    choose([new File(["a"], "a.pdf")]);
    choose([new File(["b"], "b.pdf"), new File(["c"], "c.pdf")]);
    expect([...document.querySelectorAll(".slash-file-list li")].map((li) => li.textContent)).toEqual([
      "b.pdf",
      "c.pdf",
    ]);
    await act(async () => button("Adjuntar").click());
    expect(calls.attach.map((files) => files.map((f) => f.name))).toEqual([["b.pdf", "c.pdf"]]);
    expect(calls.close).toBe(1);
  });

  it("cannot be closed while attaching, and reads Guardando… meanwhile", async () => {
    let finish!: () => void;
    const calls = render({ mode: "file", onAttach: () => new Promise<void>((done) => (finish = done)) });
    choose([new File(["a"], "a.pdf")]);
    act(() => button("Adjuntar").click());
    expect(button("Guardando…").hasAttribute("disabled")).toBe(true);
    key(document.body, "Escape");
    act(
      () =>
        void document.querySelector(".modal-overlay")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })),
    );
    expect(calls.close).toBe(0);
    await act(async () => finish());
    expect(calls.close).toBe(1);
  });

  it("marks the drop zone while files are dragged over it", () => {
    render({ mode: "file" });
    const zone = document.querySelector(".slash-drop-zone")!;
    act(() => void zone.dispatchEvent(new Event("dragover", { bubbles: true, cancelable: true })));
    expect(zone.classList.contains("dragging")).toBe(true);
    act(() => void zone.dispatchEvent(new Event("dragleave", { bubbles: true })));
    expect(zone.classList.contains("dragging")).toBe(false);
  });

  it("closes on Escape, on ✕ and on a press outside the dialog, not on a press inside", () => {
    const calls = render({ mode: "file" });
    act(() => void dialog().dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(calls.close).toBe(0);
    key(document.body, "Escape");
    act(() => document.querySelector<HTMLButtonElement>('[aria-label="Cerrar"]')!.click());
    act(
      () =>
        void document.querySelector(".modal-overlay")!.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })),
    );
    expect(calls.close).toBe(3);
  });
});

describe("choosing another note", () => {
  it("says so when the note picker fails", async () => {
    render({ pickNoteFile: () => Promise.reject("no dialog") });
    await act(async () => button("Elegir otra nota…").click());
    expect(alertText()).toBe("No pude abrir el selector de notas.");
  });
});
