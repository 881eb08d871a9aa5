// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { createEditorStore } from "../documents/createEditorStore";
import type { AccountSession, EditorState, EditorStoreApi } from "../documents/editorState";
import type { NoteTab } from "../documents/noteTabs";
import { fakeOwnership } from "../documents/testing/storeHarness";
import {
  copyActiveNote,
  duplicateActiveNote,
  saveActiveNoteAs,
  sendActiveNoteToBoard,
  type BoardAnswer,
  type NoteActionPorts,
} from "./frameActions";
import type { ClipboardTarget } from "./frameClipboard";

const session: AccountSession = {
  teacherId: "t-1",
  institutionId: "i-1",
  institutionName: "Escuela 12",
  name: "Ana",
  email: "ana@escuela.edu",
  role: "teacher",
  photo: null,
  authId: "a-1",
};

let store: EditorStoreApi;
let toasts: Array<[string, string | undefined]>;
let signIns: Array<() => void>;
let sent: Mock<NoteActionPorts["sendNoteToBoard"]>;
let target: ClipboardTarget;
let ports: NoteActionPorts;

function activate(tab: Partial<NoteTab>): void {
  const note: NoteTab = { id: "t1", path: null, title: "Sin título", content: "", dirty: false, ...tab };
  store.setState({ tabs: [note], activeTabId: note.id });
}

beforeEach(() => {
  store = createEditorStore({ ownership: fakeOwnership() }).store;
  toasts = [];
  signIns = [];
  sent = vi.fn<NoteActionPorts["sendNoteToBoard"]>(async () => ({
    ok: true,
    message: "Nota enviada al Tablero de Corvela.",
  }));
  target = { clipboard: { writeText: vi.fn(async () => {}) }, document };
  ports = {
    store,
    showToast: (message, kind) => void toasts.push([message, kind]),
    clipboard: () => target,
    requestSignIn: (then) => void signIns.push(then),
    sendNoteToBoard: sent,
  };
});

afterEach(() => {
  document.body.innerHTML = "";
  // The tests' own copy command stands on the document; the prototype's comes back.
  Reflect.deleteProperty(document, "execCommand");
});

describe("copyActiveNote", () => {
  it("writes the whole note as plain text and says so", async () => {
    activate({ content: "# Plan\n- uno" });
    await copyActiveNote(ports);
    expect(target.clipboard!.writeText).toHaveBeenCalledWith("# Plan\n- uno");
    expect(toasts).toEqual([["Copiado al portapapeles.", undefined]]);
  });

  it("copies an empty text without an active note", async () => {
    await copyActiveNote(ports);
    expect(target.clipboard!.writeText).toHaveBeenCalledWith("");
    expect(toasts).toEqual([["Copiado al portapapeles.", undefined]]);
  });

  // The asynchronous clipboard refuses, or is missing; the copy command decides.
  it.each<[string, () => boolean, [string, string | undefined]]>([
    ["a copy command that works", () => true, ["Copiado al portapapeles.", undefined]],
    ["a copy command that copies nothing", () => false, ["No se pudo copiar.", "err"]],
    [
      "a copy command that throws",
      () => {
        throw new Error("no permitido");
      },
      ["No se pudo copiar.", "err"],
    ],
  ])("falls back to a selected text area: %s", async (_, command, toast) => {
    activate({ content: "texto" });
    const copied: string[] = [];
    document.execCommand = vi.fn((name: string) => {
      const area = document.querySelector("textarea");
      copied.push(`${name}:${area?.value}:${area?.selectionStart}-${area?.selectionEnd}`);
      return command();
    });
    for (const clipboard of [{ writeText: vi.fn(async () => Promise.reject(new Error("denegado"))) }, undefined]) {
      target = { clipboard, document };
      toasts = [];
      await copyActiveNote(ports);
      expect(toasts).toEqual([toast]);
      expect(document.querySelector("textarea")).toBeNull();
    }
    expect(copied).toEqual(["copy:texto:0-5", "copy:texto:0-5"]);
  });
});

describe("sendActiveNoteToBoard", () => {
  it("refuses a blank note before it looks at the account", async () => {
    activate({ content: " \n\t " });
    await sendActiveNoteToBoard(ports);
    expect(toasts).toEqual([["La nota está vacía.", "err"]]);
    expect(signIns).toEqual([]);
    expect(sent).not.toHaveBeenCalled();
  });

  it("without an account asks for the sign-in first, and sends when the waiting action runs", async () => {
    activate({ path: "/n/Plan.md", title: "Plan.md", content: "# Plan" });
    await sendActiveNoteToBoard(ports);
    expect(signIns).toHaveLength(1);
    expect(sent).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);

    store.setState({ session });
    signIns[0]!();
    await vi.waitFor(() => expect(toasts).toHaveLength(2));
    expect(sent).toHaveBeenCalledWith(session, "# Plan", "Plan");
  });

  it.each<[string, Partial<NoteTab>, string | undefined]>([
    ["a saved note gives its name", { path: "/n/Plan.md", title: "Plan.md" }, "Plan"],
    ["in any letter case", { path: "/n/Acta.MARKDOWN", title: "Acta.MARKDOWN" }, "Acta"],
    ["a text file too", { path: "/n/lista.Txt", title: "lista.Txt" }, "lista"],
    ["only a final extension goes", { path: "/n/v1.md.bak", title: "v1.md.bak" }, "v1.md.bak"],
    ["an unsaved note gives none", { path: null, title: "Sin título" }, undefined],
  ])("%s as the title", async (_, tab, title) => {
    store.setState({ session });
    activate({ ...tab, content: "texto" });
    await sendActiveNoteToBoard(ports);
    expect(sent).toHaveBeenCalledWith(session, "texto", title);
  });

  it.each<[string, BoardAnswer, string]>([
    ["a sent note", { ok: true, message: "Nota enviada al Tablero de Corvela." }, "ok"],
    ["a refusal", { ok: false, message: "No se pudo enviar al Tablero: sin permiso" }, "err"],
  ])("shows the sending toast, then the answer of %s", async (_, answer, kind) => {
    store.setState({ session });
    activate({ content: "texto" });
    sent.mockResolvedValueOnce(answer);
    await sendActiveNoteToBoard(ports);
    expect(toasts).toEqual([
      ["Enviando al Tablero…", undefined],
      [answer.message, kind],
    ]);
  });

  it("does nothing without an active note", async () => {
    await sendActiveNoteToBoard(ports);
    expect([toasts, signIns, sent.mock.calls]).toEqual([[], [], []]);
  });
});

describe("saveActiveNoteAs", () => {
  it.each([
    [true, [["Copia guardada.", undefined]]],
    [false, []],
  ])("a save that answers %s", async (saved, expected) => {
    const saveTabAs = vi.fn<EditorState["saveTabAs"]>(async () => saved);
    activate({ content: "texto" });
    store.setState({ saveTabAs });
    await saveActiveNoteAs(ports);
    expect(saveTabAs).toHaveBeenCalledWith("t1");
    expect(toasts).toEqual(expected);
  });
});

describe("duplicateActiveNote", () => {
  it.each<[string, Partial<NoteTab>, unknown[]]>([
    ["a saved note beside it", { path: "/n/F/Plan.md", title: "Plan.md" }, ["texto", "Copia de Plan", "/n/F"]],
    [
      "a never-saved note without a folder",
      { path: null, title: "Sin título" },
      ["texto", "Copia de Sin título", undefined],
    ],
  ])("opens a copy of %s", async (_, tab, args) => {
    const newNote = vi.fn<EditorState["newNote"]>(async () => "t2");
    activate({ ...tab, content: "texto" });
    store.setState({ newNote });
    await duplicateActiveNote(store);
    expect(newNote).toHaveBeenCalledWith(...args);
  });
});
