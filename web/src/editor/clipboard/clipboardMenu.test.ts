// @vitest-environment jsdom
import type { EditorView } from "@codemirror/view";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { indentClipboardFormat } from "./clipboardHandlers";
import { runClipboardCommand, type ClipboardAccess } from "./clipboardMenu";
import { FakeClipboardData, FakeClipboardEvent } from "../testing/clipboardData";
import { levelPairs, noteView, stateStr, type LinePairs } from "../testing/editorFixture";

const views: EditorView[] = [];
const mount = (doc: string, levels: LinePairs = []) => {
  const { view } = noteView(doc, levels);
  views.push(view);
  return view;
};
beforeEach(() => {
  vi.stubGlobal("DataTransfer", FakeClipboardData);
  vi.stubGlobal("ClipboardEvent", FakeClipboardEvent);
});
afterEach(() => {
  vi.unstubAllGlobals();
  for (const view of views.splice(0)) view.destroy();
  document.body.replaceChildren();
});

const noAccess = "No pude acceder al portapapeles. Usá el atajo de teclado Copiar, Cortar o Pegar.";

interface Item {
  types: string[];
  getType(type: string): Promise<Blob>;
}

function item(entries: Record<string, string | Blob>): Item {
  return {
    types: Object.keys(entries),
    getType: async (type) => {
      const value = entries[type]!;
      return typeof value === "string" ? new Blob([value], { type: "text/plain" }) : value;
    },
  };
}

function access(
  options: { exec?: boolean; items?: Item[]; text?: string; shell?: boolean; read?: boolean; fail?: boolean } = {},
) {
  const notices: string[] = [];
  const written: string[] = [];
  const exec = vi.fn((_command: string) => options.exec ?? false);
  const clipboard = {
    writeText: async (text: string) => {
      if (options.fail) throw new Error("denied");
      written.push(text);
    },
    readText: async () => {
      if (options.fail) throw new Error("denied");
      return options.text ?? "";
    },
    ...(options.read === false
      ? {}
      : {
          read: async () =>
            options.fail ? Promise.reject(new Error("denied")) : ((options.items ?? []) as unknown as ClipboardItems),
        }),
  };
  const value: ClipboardAccess = {
    execCommand: exec,
    clipboard,
    inShell: () => options.shell ?? false,
    notify: (m) => void notices.push(m),
  };
  return { value, notices, written, exec };
}

describe("clipboard commands from a menu", () => {
  it("leave the work to the editor's handlers when the browser's command runs", async () => {
    const view = mount("<uno>");
    const a = access({ exec: true });
    await runClipboardCommand(view, "cut", a.value);
    expect(a.exec).toHaveBeenCalledWith("cut");
    expect(a.written).toEqual([]);
    expect(stateStr(view.state)).toBe("<uno>");
  });

  it("cut without the browser's command copies the plain text and deletes the selection", async () => {
    const view = mount("a<bc>d", [[1, 2]]);
    const a = access();
    await runClipboardCommand(view, "cut", a.value);
    expect(a.written).toEqual(["bc"]);
    expect(stateStr(view.state)).toBe("a|d");
  });

  it("copy with an empty selection does nothing", async () => {
    const a = access();
    await runClipboardCommand(mount("ab|c"), "copy", a.value);
    expect(a.written).toEqual([]);
    expect(a.notices).toEqual([]);
  });

  it("paste reads the items and hands their levels to the paste handlers", async () => {
    const view = mount("x\n|y");
    const payload = JSON.stringify({ text: "uno\ndos\n", levels: [2, 1] });
    const a = access({ items: [item({ "text/plain": "uno\ndos\n", [`web ${indentClipboardFormat}`]: payload })] });
    await runClipboardCommand(view, "paste", a.value);
    expect(stateStr(view.state)).toBe("x\nuno\ndos\n|y");
    expect(levelPairs(view.state)).toEqual([
      [2, 2],
      [3, 1],
    ]);
  });

  it("paste reads the plain text alone where items cannot be read", async () => {
    const view = mount("a|");
    await runClipboardCommand(view, "paste", access({ read: false, text: "b" }).value);
    expect(stateStr(view.state)).toBe("ab|");
  });

  it("paste with nothing usable, or after the editor changed, leaves the note as it is", async () => {
    const empty = mount("a<b>c");
    await runClipboardCommand(empty, "paste", access({ items: [] }).value);
    expect(stateStr(empty.state)).toBe("a<b>c");

    const moved = mount("a<b>c");
    const a = access({ items: [item({ "text/plain": "x" })] });
    const running = runClipboardCommand(moved, "paste", a.value);
    moved.dispatch({ selection: { anchor: 0 } });
    await running;
    expect(stateStr(moved.state)).toBe("|abc");
  });

  it("paste adds the clipboard's image as a file only inside the desktop shell", async () => {
    const png = new Blob([new Uint8Array([0x89, 0x50])], { type: "image/png" });
    const seen: File[][] = [];
    for (const shell of [false, true]) {
      const view = mount("|");
      view.contentDOM.addEventListener(
        "paste",
        (event) => {
          seen.push([...((event as unknown as FakeClipboardEvent).clipboardData?.files ?? [])]);
          event.preventDefault();
        },
        { capture: true },
      );
      await runClipboardCommand(
        view,
        "paste",
        access({ shell, items: [item({ "text/plain": "https://example.org/a.png" }), item({ "image/png": png })] })
          .value,
      );
    }
    expect(seen.map((files) => files.map((file) => [file.name, file.type]))).toEqual([[], [["Imagen", "image/png"]]]);
  });

  it("without clipboard access tells the user, a paste after trying the browser's command once more", async () => {
    const view = mount("a<b>c");
    const paste = access({ fail: true });
    await runClipboardCommand(view, "paste", paste.value);
    expect(paste.exec.mock.calls.map((call) => call[0])).toEqual(["paste", "paste"]);
    expect(paste.notices).toEqual([noAccess]);
    const copy = access({ fail: true });
    await runClipboardCommand(view, "copy", copy.value);
    expect(copy.notices).toEqual([noAccess]);
    expect(stateStr(view.state)).toBe("a<b>c");
  });
});
