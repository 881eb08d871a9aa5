// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { contentFingerprint } from "../../documents/noteTabs";
import { setUpHost, type HostHarness } from "../testing/editorHost";

const notes = "/home/ana/Notas";
const note = `${notes}/Clase.md`;

let h: HostHarness;
afterEach(() => {
  h.end();
  vi.useRealTimers();
});

/** A host over a store with `note` open and shown. */
async function opened(text: string, files: Record<string, string> = {}): Promise<string> {
  h = setUpHost({ [note]: text, ...files });
  h.docs.store.setState({ vaultPath: notes });
  await h.state().openPath(note);
  const id = h.active().id;
  h.host.show(id);
  return id;
}

const view = () => h.host.view!;
const typeAt = (pos: number, text: string) =>
  view().dispatch({ changes: { from: pos, insert: text }, userEvent: "input.type" });
const snapshot = () => JSON.parse(localStorage.getItem("corvela_editor_tabs") ?? "null");

describe("what typing hands the store", () => {
  it("replaces the document's record once however long the typing, and every reader sees the text so far", async () => {
    const id = await opened("uno\ndos");
    const records = new Set<unknown>();
    h.docs.store.subscribe((state) => records.add(state.tabs.find((tab) => tab.id === id)));
    for (let i = 0; i < 20; i++) typeAt(3 + i, "x");
    expect(records.size).toBe(1);
    expect(h.active()).toMatchObject({ content: `uno${"x".repeat(20)}\ndos`, dirty: true });
    expect(h.state().persist()).toBe(true);
    expect(snapshot().tabs[0]).toMatchObject({ id, content: `uno${"x".repeat(20)}\ndos`, dirty: true });
    expect(snapshot().layoutsByPath[note].fingerprint).toBe(contentFingerprint(`uno${"x".repeat(20)}\ndos`));
  });

  it("writes the snapshot 400 ms after the last key and the file a second after it, with the last text", async () => {
    vi.useFakeTimers();
    await opened("uno");
    typeAt(3, " dos");
    await vi.advanceTimersByTimeAsync(300);
    typeAt(7, " tres");
    await vi.advanceTimersByTimeAsync(399);
    expect(snapshot()?.tabs?.[0]?.content).not.toBe("uno dos tres");
    await vi.advanceTimersByTimeAsync(1);
    expect(snapshot().tabs[0].content).toBe("uno dos tres");
    await vi.advanceTimersByTimeAsync(600);
    expect(h.fs.text(note)).toBe("uno dos tres");
    expect(h.active().dirty).toBe(false);
  });

  it("reports levels with the text, and a Tab that only moves levels leaves the note clean", async () => {
    const id = await opened("uno\ndos");
    view().dispatch({ selection: { anchor: 5 } });
    await h.state().saveTab(id);
    h.host.view!.contentDOM.dispatchEvent(
      new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true }),
    );
    expect(h.active()).toMatchObject({ dirty: false, indentModelVersion: 3, indentLevels: [{ from: 4, level: 1 }] });
    expect(h.state().persist()).toBe(true);
    expect(snapshot().layoutsByPath[note]).toEqual({
      fingerprint: contentFingerprint("uno\ndos"),
      indentLevels: [{ from: 4, level: 1 }],
      version: 3,
    });
  });

  it("a save during typing writes the text of its start and leaves the rest for the next autosave", async () => {
    vi.useFakeTimers();
    const id = await opened("hola");
    typeAt(4, " uno");
    const release = h.fs.hold("writeTextFile", note);
    const saving = h.state().saveTab(id);
    await vi.waitFor(() => expect(h.fs.calls.some((c) => c.op === "writeTextFile")).toBe(true));
    typeAt(8, " dos");
    release();
    expect(await saving).toBe(false);
    expect(h.fs.text(note)).toBe("hola uno");
    expect(h.active().dirty).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.fs.text(note)).toBe("hola uno dos");
    expect(h.active().dirty).toBe(false);
  });

  it("leaving the note settles its record with the text as typed", async () => {
    const id = await opened("uno", { [`${notes}/Otra.md`]: "otra" });
    typeAt(3, " más");
    h.host.show(null);
    const left = h.state().tabs.find((tab) => tab.id === id)!;
    expect(Object.getOwnPropertyDescriptor(left, "content")).toMatchObject({ value: "uno más" });
    expect(left.dirty).toBe(true);
  });

  it("a note moved while typed into keeps every key and shows its rewritten links", async () => {
    const id = await opened("[otra](Otra.md)", { [`${notes}/Otra.md`]: "otra" });
    typeAt(15, " y más");
    h.fs.makeFolder(`${notes}/sub`);
    expect(await h.state().relocateEntry(`${notes}/Otra.md`, `${notes}/sub/Otra.md`, false)).toBe(1);
    expect(view().state.doc.toString()).toBe("[otra](sub/Otra.md) y más");
    typeAt(view().state.doc.length, "!");
    expect(h.state().tabs.find((tab) => tab.id === id)!.content).toBe("[otra](sub/Otra.md) y más!");
    await h.state().saveTab(id);
    expect(h.fs.text(note)).toBe("[otra](sub/Otra.md) y más!");
  });
});
