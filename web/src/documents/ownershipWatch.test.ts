// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { watchNoteOwnership } from "./ownershipWatch";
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

describe("watchNoteOwnership", () => {
  it("continues unsaved text another window's note as a note beside it", async () => {
    vi.useFakeTimers();
    const id = await withOpenNote("hola");
    page.state().updateContent(id, "sin guardar");
    page.ownership.losing = [note];
    const stop = watchNoteOwnership(page.docs);
    await vi.advanceTimersByTimeAsync(0);
    expect(page.ownership.reports[0]).toEqual([note]);
    expect(page.notices).toEqual([
      "«Clase» ya está abierta en otra ventana de Corvela Tessaro, que sigue con ese archivo. Lo que tenías sin guardar aquí queda en una nota nueva al lado, «Clase (versión de esta ventana)».",
    ]);
    expect(page.active()).toMatchObject({ id, path: null, folder: notes, dirty: true });
    await vi.advanceTimersByTimeAsync(1000);
    expect(page.fs.text(`${notes}/Clase (versión de esta ventana).md`)).toBe("sin guardar");
    expect(page.fs.text(note)).toBe("hola");
    stop();
  });

  it("closes a saved note another window took, putting an empty document in its place", async () => {
    await withOpenNote("hola");
    page.ownership.losing = [note];
    const stop = watchNoteOwnership(page.docs);
    await vi.waitFor(() => expect(page.notices).toHaveLength(1));
    expect(page.notices).toEqual([
      "«Clase» ya está abierta en otra ventana de Corvela Tessaro: se sigue editando allá.",
    ]);
    expect(page.state().tabs).toEqual([
      expect.objectContaining({ path: null, title: "Sin título", content: "", indentModelVersion: 3 }),
    ]);
    expect(page.docs.claims.claimed.has(note)).toBe(false);
    stop();
  });

  it("reports the open paths again only after a store change, and acts on no answer once stopped", async () => {
    await withOpenNote("hola");
    const stop = watchNoteOwnership(page.docs);
    await vi.waitFor(() => expect(page.ownership.reports).toHaveLength(1));
    page.state().setTessaroOpen(true);
    await vi.waitFor(() => expect(page.ownership.reports).toHaveLength(2));
    stop();
    page.state().setTessaroOpen(false);
    await Promise.resolve();
    expect(page.ownership.reports).toHaveLength(2);
  });
});
