// @vitest-environment jsdom
import { undo } from "@codemirror/commands";
import { EditorSelection } from "@codemirror/state";
import { afterEach, describe, expect, it, vi } from "vitest";
import { clipboardEventOf, FakeClipboardData } from "../testing/clipboardData";
import { stateStr } from "../testing/editorFixture";
import { noteTab, setUpHost, type HostHarness } from "../testing/editorHost";

let h: HostHarness;
afterEach(() => h.end());

const changed = "La nota cambió mientras se pegaba la imagen. Volvé a pegarla en la nota actual.";
const failed = "No pude guardar la imagen. La nota sigue como estaba. Volvé a pegarla.";
const pngBytes = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2]);
const screenshot = () => new File([pngBytes], "image.png", { type: "image/png" });
const view = () => h.host.view!;

function paste(file: File, text = ""): ClipboardEvent {
  const event = clipboardEventOf("paste", new FakeClipboardData(text === "" ? {} : { "text/plain": text }, [file]));
  view().contentDOM.dispatchEvent(event);
  return event;
}

// A file whose bytes come only when the test lets them.
function slowFile(): { file: File; release(): void } {
  let release!: () => void;
  const gate = new Promise<void>((done) => (release = done));
  const file = screenshot();
  Object.defineProperty(file, "arrayBuffer", { value: async () => (await gate, pngBytes.slice().buffer) });
  return { file, release };
}

function start(content = "ver |", tab = noteTab("Plan", "")): void {
  h = setUpHost({ "/home/ana/Notas/Plan.md": "" });
  const cursor = content.indexOf("|");
  h.showTabs([{ ...tab, content: content.replace("|", "") }]);
  view().dispatch({ selection: EditorSelection.cursor(cursor) });
}

const settled = () => h.docs.queue.drained();

describe("pasting an image", () => {
  it("writes imagen-1.png into a new attachments folder, links it and announces the file", async () => {
    start();
    expect(paste(screenshot()).defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(stateStr(view().state)).toBe("ver ![](Plan_files/imagen-1.png)|"));
    expect(h.fs.has("/home/ana/Notas/Plan_files/imagen-1.png")).toBe(true);
    expect(h.events).toContainEqual({ kind: "changed", path: "/home/ana/Notas/Plan_files/imagen-1.png" });
    paste(screenshot(), "https://example.org/captura.png");
    await vi.waitFor(() =>
      expect(view().state.doc.toString()).toBe("ver ![](Plan_files/imagen-1.png)![](Plan_files/imagen-2.png)"),
    );
    undo(view());
    expect(stateStr(view().state)).toBe("ver ![](Plan_files/imagen-1.png)|");
  });

  it("pastes the text and not the image when the image came with a sentence", async () => {
    start("|");
    paste(screenshot(), "Mirá esta foto");
    await settled();
    expect(stateStr(view().state)).toBe("Mirá esta foto|");
    expect(h.fs.files("/home/ana/Notas")).toEqual(["/home/ana/Notas/Plan.md"]);
  });

  it("stops when the note changed while the image was prepared, leaving no file", async () => {
    start();
    const slow = slowFile();
    paste(slow.file);
    view().dispatch({ changes: { from: 0, insert: "x" } });
    slow.release();
    await vi.waitFor(() => expect(h.told).toEqual([changed]));
    await settled();
    expect(view().state.doc.toString()).toBe("xver ");
    expect(h.fs.has("/home/ana/Notas/Plan_files/imagen-1.png")).toBe(false);
  });

  it("removes its file again when the note changed during the write", async () => {
    start();
    const release = h.fs.hold("writeFile");
    paste(screenshot());
    await vi.waitFor(() => expect(h.fs.calls.some((c) => c.op === "writeFile")).toBe(true));
    view().dispatch({ changes: { from: 0, insert: "x" } });
    release();
    await vi.waitFor(() => expect(h.told).toEqual([changed]));
    expect(h.fs.has("/home/ana/Notas/Plan_files/imagen-1.png")).toBe(false);
    expect(view().state.doc.toString()).toBe("xver ");
  });

  it("in a note never saved asks where to save it; cancelled, it says so and inserts nothing", async () => {
    start("|", noteTab("n", "", { path: null, title: "Sin título" }));
    paste(screenshot());
    await vi.waitFor(() => expect(h.told).toContain("Guardá la nota para poder pegar una imagen."));
    expect(h.shell.calls.some((call) => call.cmd === "plugin:dialog|save")).toBe(true);
    expect(view().state.doc.toString()).toBe("");
  });

  it("leaves the note as it was when the file cannot be written", async () => {
    start();
    h.fs.fail("writeFile", undefined, "Permission denied (os error 13)");
    paste(screenshot());
    await vi.waitFor(() => expect(h.told).toEqual([failed]));
    expect(view().state.doc.toString()).toBe("ver ");
  });

  it("puts the cursor through the insertion when the selection moved meanwhile", async () => {
    start("ab|cd");
    const slow = slowFile();
    paste(slow.file);
    view().dispatch({ selection: EditorSelection.cursor(4) });
    slow.release();
    await vi.waitFor(() => expect(stateStr(view().state)).toBe("ab![](Plan_files/imagen-1.png)cd|"));
  });
});
