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

function changedEvents(path: string): number {
  return page.events.filter((e) => e.kind === "changed" && e.path === path).length;
}

describe("autosave", () => {
  it("writes silently every four seconds while typing, and announced one second after the last key", async () => {
    vi.useFakeTimers();
    const id = await withOpenNote("");
    const writeTimes: number[] = [];
    const start = Date.now();
    for (let t = 0; t < 10_000; t += 200) {
      page.state().updateContent(id, `texto ${t}`);
      const before = page.writesTo(note).length;
      await vi.advanceTimersByTimeAsync(200);
      if (page.writesTo(note).length > before) writeTimes.push(Date.now() - start);
    }
    expect(writeTimes).toEqual([4000, 8000]);
    expect(changedEvents(note)).toBe(0);
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.writesTo(note)).toHaveLength(3);
    expect(page.fs.text(note)).toBe("texto 9800");
    expect(changedEvents(note)).toBe(1);
    expect(page.active().dirty).toBe(false);
  });

  it("announces a silently written note when the pause comes, though nothing is left to write", async () => {
    vi.useFakeTimers();
    const id = await withOpenNote();
    for (let t = 0; t <= 3500; t += 500) {
      page.state().updateContent(id, `texto ${t}`);
      await vi.advanceTimersByTimeAsync(500);
    }
    expect(page.writesTo(note)).toEqual(["texto 3500"]);
    expect(changedEvents(note)).toBe(0);
    await vi.advanceTimersByTimeAsync(500);
    expect(page.writesTo(note)).toEqual(["texto 3500"]);
    expect(changedEvents(note)).toBe(1);
  });

  it("does not write an empty new document, but saving it with create makes Sin título.md", async () => {
    vi.useFakeTimers();
    page = setUpStore({}, notes);
    const id = page.active().id;
    page.state().updateContent(id, "");
    await vi.advanceTimersByTimeAsync(5000);
    expect(page.fs.files()).toEqual([]);
    expect(await page.state().saveTab(id, { create: true })).toBe(true);
    expect(page.fs.files()).toEqual([`${notes}/Sin título.md`]);
    expect(page.fs.text(`${notes}/Sin título.md`)).toBe("");
  });
});

describe("saveTab", () => {
  it("names a new note after its title, numbered when the name is taken", async () => {
    page = setUpStore({ [`${notes}/a-b-c.md`]: "otra" }, notes);
    const id = (await page.state().newNote("texto", "a/b:c"))!;
    expect(await page.state().saveTab(id)).toBe(true);
    expect(page.fs.text(`${notes}/a-b-c 2.md`)).toBe("texto");
    expect(page.fs.text(`${notes}/a-b-c.md`)).toBe("otra");
    expect(page.active()).toMatchObject({ path: `${notes}/a-b-c 2.md`, title: "a-b-c 2.md", dirty: false });
    expect(page.treeRefreshes()).toBe(1);
  });

  it("saving elsewhere than the folder it was written for rewrites its links, levels moved along", async () => {
    const sub = `${notes}/curso`;
    page = setUpStore({ [`${sub}/img.png`]: "" }, notes);
    page.fs.fail("writeTextFile", `${sub}/Plan.md`, "Permission denied (os error 13)");
    const id = (await page.state().newNote("intro\n![](img.png)\n- fin", "Plan", sub))!;
    page.state().updateIndentLevels(id, [{ from: 19, level: 1 }]);
    expect(await page.state().saveTab(id)).toBe(true);
    expect(page.fs.text(`${notes}/Plan.md`)).toBe("intro\n![](curso/img.png)\n- fin");
    expect(page.active()).toMatchObject({
      path: `${notes}/Plan.md`,
      content: "intro\n![](curso/img.png)\n- fin",
      dirty: false,
    });
    expect(page.active().indentLevels).toEqual([{ from: 25, level: 1 }]);
    expect(page.state().layoutsByPath[`${notes}/Plan.md`]!.indentLevels).toEqual([{ from: 25, level: 1 }]);
  });

  it("without a notes folder writes nothing, and with ask opens the save dialog", async () => {
    page = setUpStore();
    page.fs.makeFolder(notes);
    const id = page.active().id;
    page.state().updateContent(id, "sin lugar");
    expect(await page.state().saveTab(id)).toBe(false);
    expect(page.fs.files()).toEqual([]);
    page.savePaths.push(`${notes}/Elegida.md`);
    expect(await page.state().saveTab(id, { ask: true })).toBe(true);
    expect(page.shell.calls.find((c) => c.cmd === "plugin:dialog|save")?.args).toMatchObject({
      defaultPath: "Sin título.md",
    });
    expect(page.fs.text(`${notes}/Elegida.md`)).toBe("sin lugar");
    expect(page.active()).toMatchObject({ path: `${notes}/Elegida.md`, dirty: false });
  });

  it("keeps a file changed outside as a (versión de afuera) note before writing the typed text", async () => {
    const id = await withOpenNote("original");
    page.fs.setText(note, "cambiado afuera");
    page.state().updateContent(id, "lo que escribí");
    expect(await page.state().saveTab(id)).toBe(true);
    expect(page.fs.text(note)).toBe("lo que escribí");
    expect(page.fs.text(`${notes}/Clase (versión de afuera).md`)).toBe("cambiado afuera");
    expect(page.notices).toEqual([
      "«Clase» cambió fuera de Corvela Tessaro mientras la tenías abierta. Quedó guardado lo que escribiste aquí, y la otra versión, en «Clase (versión de afuera)».",
    ]);
    expect(page.treeRefreshes()).toBeGreaterThan(0);
  });

  it("says why when the write after a conflict copy fails, and keeps the copy once", async () => {
    vi.useFakeTimers();
    const id = await withOpenNote("original");
    page.fs.setText(note, "cambiado afuera");
    page.fs.fail("writeTextFile", note, "Permission denied (os error 13)");
    page.state().updateContent(id, "mío");
    expect(await page.state().saveTab(id)).toBe(false);
    expect(page.notices).toEqual([
      "«Clase» cambió fuera de Corvela Tessaro mientras la tenías abierta: esa versión quedó en «Clase (versión de afuera)». Lo que escribiste aquí sigue a salvo en esta computadora y se vuelve a intentar guardar solo.",
    ]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(page.fs.text(note)).toBe("mío");
    expect(page.fs.files(notes)).toEqual([`${notes}/Clase (versión de afuera).md`, note]);
  });

  it("writes again a note whose file was deleted outside, without a copy", async () => {
    const id = await withOpenNote("original");
    page.fs.delete(note);
    page.state().updateContent(id, "sigue");
    expect(await page.state().saveTab(id)).toBe(true);
    expect(page.fs.files()).toEqual([note]);
    expect(page.fs.text(note)).toBe("sigue");
    expect(page.notices).toEqual([]);
  });

  it("refuses to write over a file that is no longer text", async () => {
    const id = await withOpenNote("original");
    page.fs.setBytes(note, new Uint8Array([0xff, 0x00]));
    page.state().updateContent(id, "mío");
    expect(await page.state().saveTab(id)).toBe(false);
    expect(page.writesTo(note)).toEqual([]);
    expect(page.active()).toMatchObject({ failed: true, dirty: true, content: "mío" });
  });

  it("leaves a document edited during a slow save dirty, and the next autosave writes the rest", async () => {
    vi.useFakeTimers();
    const id = await withOpenNote();
    page.state().updateContent(id, "primera");
    const release = page.fs.hold("writeTextFile", note);
    const saving = page.state().saveTab(id);
    await vi.waitFor(() => expect(page.fs.calls.some((c) => c.op === "writeTextFile")).toBe(true));
    page.state().updateContent(id, "primera y segunda");
    release();
    expect(await saving).toBe(false);
    expect(page.fs.text(note)).toBe("primera");
    expect(page.active().dirty).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.fs.text(note)).toBe("primera y segunda");
    expect(page.active().dirty).toBe(false);
  });

  it("retries a failed background save every five seconds, says why once, and never leaves the note half written", async () => {
    vi.useFakeTimers();
    const id = await withOpenNote("texto entero", { [`${notes}/Otra.md`]: "otra" });
    page.state().updateContent(id, "texto nuevo");
    page.fs.fail("writeTextFile", note, "No space left on device (os error 28)", 2);
    await page.state().openPath(`${notes}/Otra.md`);
    expect(page.tabAt(note)).toMatchObject({ failed: true, dirty: true, content: "texto nuevo" });
    expect(page.notices).toEqual([
      "No se pudo guardar «Clase». Lo que escribiste sigue a salvo en esta computadora y se vuelve a intentar solo.",
    ]);
    expect(console.error).toHaveBeenCalledWith("No se pudo guardar:", "No space left on device (os error 28)");
    expect(page.fs.text(note)).toBe("texto entero");
    await vi.advanceTimersByTimeAsync(5000);
    expect(page.writesTo(note)).toEqual(["texto nuevo", "texto nuevo"]);
    expect(page.fs.text(note)).toBe("texto entero");
    await vi.advanceTimersByTimeAsync(5000);
    expect(page.fs.text(note)).toBe("texto nuevo");
    expect(page.tabAt(note)).toBeUndefined();
    expect(page.notices).toHaveLength(1);
    // Only whole-file replacing writes ever reached the note.
    expect(page.fs.calls.filter((c) => c.path === note && ["remove", "rename", "writeFile"].includes(c.op))).toEqual(
      [],
    );
  });

  it("forks a note another window holds into a note of its own beside it", async () => {
    const id = await withOpenNote("de la otra");
    page.docs.claims.release(note);
    page.ownership.heldElsewhere.add(note);
    page.state().updateContent(id, "lo mío");
    expect(await page.state().saveTab(id)).toBe(true);
    const fork = `${notes}/Clase (versión de esta ventana).md`;
    expect(page.fs.text(note)).toBe("de la otra");
    expect(page.fs.text(fork)).toBe("lo mío");
    expect(page.active()).toMatchObject({ id, path: fork, dirty: false });
    expect(page.notices).toEqual([
      "«Clase» ya está abierta en otra ventana de Corvela Tessaro, que sigue con ese archivo. Lo que tenías sin guardar aquí quedó en «Clase (versión de esta ventana)».",
    ]);
  });
});

describe("saveTabAs", () => {
  it("rewrites an image link for the new folder and leaves the old file", async () => {
    const sub = `${notes}/curso/Clase.md`;
    page = setUpStore({ [sub]: "![](img/f.png)", [`${notes}/curso/img/f.png`]: "" }, notes);
    await page.state().openPath(sub);
    const id = page.active().id;
    page.savePaths.push(`${notes}/Copia.md`);
    expect(await page.state().saveTabAs(id)).toBe(true);
    expect(page.fs.text(`${notes}/Copia.md`)).toBe("![](curso/img/f.png)");
    expect(page.fs.text(sub)).toBe("![](img/f.png)");
    expect(page.active()).toMatchObject({
      id,
      path: `${notes}/Copia.md`,
      title: "Copia.md",
      content: "![](curso/img/f.png)",
      dirty: false,
    });
  });

  it.each([
    [
      "another document with unsaved text has the path",
      "Esa nota tiene cambios que todavía no se pudieron guardar. Elegí otro nombre.",
    ],
    [
      "another window holds the path",
      "Esa nota está abierta en otra ventana de Corvela Tessaro. Elegí otro nombre; esta nota sigue abierta con sus cambios.",
    ],
  ])("refuses when %s and schedules the autosave again", async (reason, alert) => {
    vi.useFakeTimers();
    const other = `${notes}/Otra.md`;
    const id = await withOpenNote("hola", { [other]: "otra" });
    if (reason.startsWith("another document")) {
      await page.state().openPath(other);
      page.state().updateContent(page.active().id, "otra sin guardar");
      page.fs.fail("writeTextFile", other, "Permission denied (os error 13)", 10);
      await page.state().openPath(note);
    } else {
      page.ownership.heldElsewhere.add(other);
    }
    page.state().updateContent(id, "cambio");
    page.savePaths.push(other);
    expect(await page.state().saveTabAs(id)).toBe(false);
    expect(page.alerts).toEqual([alert]);
    expect(page.docs.timers.idle.has(id)).toBe(true);
  });
});
