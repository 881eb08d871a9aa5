// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { setUpStore, type StoreHarness } from "./testing/storeHarness";

const notes = "/home/ana/Notas";
const note = `${notes}/Clase.md`;

let page: StoreHarness;
afterEach(() => {
  page.tearDown();
  vi.useRealTimers();
});

/** A store with the note `note` open and active. */
async function withOpenNote(text = "hola", files: Record<string, string> = {}): Promise<string> {
  page = setUpStore({ [note]: text, ...files }, notes);
  await page.state().openPath(note);
  return page.active().id;
}

describe("openPath", () => {
  it("writes edits waiting for the snapshot before opening, and the snapshot with the note opened shortly after", async () => {
    const id = await withOpenNote("hola", { [`${notes}/b.md`]: "b" });
    const stored = () => JSON.parse(window.localStorage.getItem("corvela_editor_tabs") ?? "null");
    page.state().updateContent(id, "cambio");
    const release = page.fs.hold("readTextFile", `${notes}/b.md`);
    const opening = page.state().openPath(`${notes}/b.md`);
    await vi.waitFor(() =>
      expect(page.fs.calls.some((c) => c.op === "readTextFile" && c.path === `${notes}/b.md`)).toBe(true),
    );
    expect(stored().tabs.map((t: { content: string }) => t.content)).toContain("cambio");
    release();
    await opening;
    const opened = page.active();
    expect(opened.path).toBe(`${notes}/b.md`);
    expect(stored().activeTabId).not.toBe(opened.id);
    await vi.waitFor(() => expect(stored().activeTabId).toBe(opened.id));
  });

  it("reads a note not open yet while the note left behind is saved, and shows it once saved", async () => {
    const other = `${notes}/b.md`;
    const id = await withOpenNote("hola", { [other]: "b" });
    page.state().updateContent(id, "cambio");
    const release = page.fs.hold("writeTextFile", note);
    const opening = page.state().openPath(other);
    await vi.waitFor(() => expect(page.fs.calls.some((c) => c.op === "readTextFile" && c.path === other)).toBe(true));
    expect(page.fs.calls.some((c) => c.op === "writeTextFile" && c.path === note)).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(page.active().id).toBe(id);
    release();
    await opening;
    expect(page.active()).toMatchObject({ path: other, content: "b" });
    expect(page.fs.text(note)).toBe("cambio");
  });

  it("saves the note left behind while the claim runs, and shows the note only once both are done", async () => {
    const other = `${notes}/b.md`;
    const id = await withOpenNote("hola", { [other]: "b" });
    page.state().updateContent(id, "cambio");
    let answer: (value: "aqui" | "otra") => void = () => {};
    page.ownership.claimNote = () => new Promise((resolve) => (answer = resolve));
    const opening = page.state().openPath(other);
    await vi.waitFor(() => expect(page.fs.text(note)).toBe("cambio"));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(page.active().id).toBe(id);
    answer("aqui");
    await opening;
    expect(page.active()).toMatchObject({ path: other, content: "b" });

    // A claim refused while the save ran leaves the note shown as it was, and saved.
    page.state().updateContent(page.active().id, "b cambiada");
    const refused = page.state().openPath(note);
    await vi.waitFor(() => expect(page.fs.text(other)).toBe("b cambiada"));
    answer("otra");
    await refused;
    expect(page.active()).toMatchObject({ path: other, content: "b cambiada", dirty: false });
  });

  it("a save of the note left behind that fails is heard whether or not the claim lets the open go on", async () => {
    const other = `${notes}/b.md`;
    await withOpenNote("hola", { [other]: "b" });
    const failure = new Error("no se pudo guardar");
    page.docs.store.setState({ settle: () => Promise.reject(failure) });
    // Refused: the open ends at its claim, and the failed save is not left as an unhandled rejection.
    page.ownership.claimNote = () => Promise.resolve("otra");
    await page.state().openPath(other);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(page.active().path).toBe(note);
    // Granted: the open meets the failure and shows nothing new.
    page.ownership.claimNote = () => Promise.resolve("aqui");
    await expect(page.state().openPath(other)).rejects.toBe(failure);
    expect(page.active().path).toBe(note);
  });

  it("says why a note read while the one left behind is saved could not be opened, once saved", async () => {
    const other = `${notes}/b.md`;
    const id = await withOpenNote("hola", { [other]: "b" });
    page.state().updateContent(id, "cambio");
    page.fs.fail("readTextFile", other, "Permission denied (os error 13)");
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const release = page.fs.hold("writeTextFile", note);
    const opening = page.state().openPath(other);
    await vi.waitFor(() => expect(page.fs.calls.some((c) => c.op === "readTextFile" && c.path === other)).toBe(true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(page.notices).toEqual([]);
    release();
    await opening;
    expect(page.active().id).toBe(id);
    expect(page.fs.text(note)).toBe("cambio");
    expect(page.notices).toEqual([
      "No pude abrir «b»; la nota que tenías abierta sigue igual. Corvela Tessaro no tiene permiso para leer ese archivo.",
    ]);
    expect(log).toHaveBeenCalledWith("No pude abrir la nota:", other, "Permission denied (os error 13)");
    log.mockRestore();
  });

  it("shows only the second of two quick opens", async () => {
    page = setUpStore({ [`${notes}/a.md`]: "a", [`${notes}/b.md`]: "b" }, notes);
    const release = page.fs.hold("readTextFile", `${notes}/a.md`);
    const first = page.state().openPath(`${notes}/a.md`);
    await vi.waitFor(() => expect(page.fs.calls.some((c) => c.op === "readTextFile")).toBe(true));
    await page.state().openPath(`${notes}/b.md`);
    release();
    await first;
    expect(page.active().path).toBe(`${notes}/b.md`);
    expect(page.state().tabs.map((t) => t.path)).toEqual([`${notes}/b.md`]);
  });

  it("gives up a new note that a later open overtook", async () => {
    const id = await withOpenNote("hola", { [`${notes}/b.md`]: "b" });
    page.state().updateContent(id, "cambio");
    const release = page.fs.hold("writeTextFile", note);
    const making = page.state().newNote("nueva");
    await vi.waitFor(() => expect(page.fs.calls.some((c) => c.op === "writeTextFile")).toBe(true));
    const opening = page.state().openPath(`${notes}/b.md`);
    release();
    await expect(making).resolves.toBeNull();
    await opening;
    expect(page.active().path).toBe(`${notes}/b.md`);
    expect(page.state().tabs.some((t) => t.content === "nueva")).toBe(false);
  });

  it("refreshes the active note it is asked to open again, without saving it first", async () => {
    const id = await withOpenNote("hola");
    page.fs.setText(note, "hola de afuera");
    page.fs.calls.length = 0;
    await page.state().openPath(note);
    expect(page.active()).toMatchObject({ id, content: "hola de afuera", dirty: false });
    expect(page.fs.calls.filter((c) => c.op.startsWith("write"))).toEqual([]);
    expect(page.events.filter((e) => e.kind === "opened")).toHaveLength(2);
  });

  // [case, arrange, notice, what the console is told]
  it.each<[string, (p: StoreHarness) => void, string, unknown[][]]>([
    [
      "not text",
      (p) => p.fs.setBytes(note, new Uint8Array([0x61, 0xff])),
      "«Clase.md» no está en un formato de texto que Corvela Tessaro lea, así que no se abrió y quedó como estaba. Para verlo, en el Finder hacé clic derecho sobre el archivo, elegí «Abrir con» y otra app.",
      [],
    ],
    [
      "unreadable",
      (p) => p.fs.fail("readTextFile", note, "Permission denied (os error 13)"),
      "No pude abrir «Clase»; la nota que tenías abierta sigue igual. Corvela Tessaro no tiene permiso para leer ese archivo.",
      [["No pude abrir la nota:", note, "Permission denied (os error 13)"]],
    ],
    [
      "gone",
      (p) => p.fs.delete(note),
      "No encontré «Clase». Puede que la hayan movido o borrado; la nota que tenías abierta sigue igual.",
      [],
    ],
  ])("opens nothing for a note that is %s, and says so", async (_, arrange, notice, logged) => {
    page = setUpStore({ [note]: "hola" }, notes);
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    const before = page.active();
    arrange(page);
    await page.state().openPath(note);
    expect(page.active()).toBe(before);
    expect(page.state().tabs).toEqual([before]);
    expect(page.notices).toEqual([notice]);
    expect(log.mock.calls).toEqual(logged);
    log.mockRestore();
  });

  it("leaves a note that another window took, and says when the registry misses it", async () => {
    page = setUpStore({ [note]: "hola" }, notes);
    const before = page.active();
    page.ownership.claims.set(note, "otra");
    await page.state().openPath(note);
    page.ownership.claims.set(note, "falta");
    await page.state().openPath(note);
    expect(page.active()).toBe(before);
    expect(page.notices).toEqual([
      "No encontré «Clase». Puede que la hayan movido o borrado; la nota que tenías abierta sigue igual.",
    ]);
    expect(page.fs.calls.filter((c) => c.op === "readTextFile")).toEqual([]);
  });

  it("gives a reopened note its id and, when its text is the same, its indent levels", async () => {
    const id = await withOpenNote("- a\n- b", { [`${notes}/Otra.md`]: "" });
    page.state().updateIndentLevels(id, [{ from: 4, level: 1 }]);
    await page.state().openPath(`${notes}/Otra.md`);
    expect(page.tabAt(note)).toBeUndefined();
    await page.state().openPath(note);
    expect(page.active()).toMatchObject({ id, indentLevels: [{ from: 4, level: 1 }], indentModelVersion: 3 });
    page.fs.setText(note, "- a\n- c");
    await page.state().openPath(`${notes}/Otra.md`);
    await page.state().openPath(note);
    expect(page.active()).toMatchObject({ id, indentLevels: [], indentModelVersion: 2 });
  });
});

describe("readAhead", () => {
  const other = `${notes}/b.md`;
  const readsOf = (path: string) => page.fs.calls.filter((c) => c.op === "readTextFile" && c.path === path).length;

  it("reads a note from the press of its click, and the open takes that read once", async () => {
    await withOpenNote("hola", { [other]: "b" });
    page.state().readAhead(note);
    expect(readsOf(note)).toBe(1);
    const release = page.fs.hold("readTextFile", other);
    page.state().readAhead(other);
    const opening = page.state().openPath(other);
    release();
    await opening;
    expect(page.active()).toMatchObject({ path: other, content: "b" });
    expect(readsOf(other)).toBe(1);
    await page.state().openPath(note);
    await page.state().openPath(other);
    expect(readsOf(other)).toBe(2);
  });

  it("reads again at the open when the read ahead is old or its file changed since", async () => {
    await withOpenNote("hola", { [other]: "b" });
    vi.useFakeTimers({ toFake: ["Date"] });
    page.state().readAhead(other);
    page.fs.setText(other, "más tarde");
    vi.setSystemTime(Date.now() + 2001);
    await page.state().openPath(other);
    expect(page.active()).toMatchObject({ path: other, content: "más tarde" });

    await page.state().openPath(note);
    const third = `${notes}/c.md`;
    page.fs.setText(third, "c");
    page.state().readAhead(third);
    page.fs.setText(third, "bajada");
    page.state().diskChanged(third, "bajada");
    await page.state().openPath(third);
    expect(page.active()).toMatchObject({ path: third, content: "bajada" });
    expect(readsOf(third)).toBe(2);
  });
});
