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

describe("text from elsewhere", () => {
  it("gives a clean document the mirror's text and leaves a dirty one alone", async () => {
    const id = await withOpenNote("hola");
    page.state().updateIndentLevels(id, [{ from: 0, level: 1 }]);
    page.state().diskChanged(note, "bajado");
    expect(page.active()).toMatchObject({ content: "bajado", indentLevels: [], indentModelVersion: 2, dirty: false });
    expect(page.state().layoutsByPath[note]).toBeUndefined();
    page.state().updateContent(id, "mío");
    page.state().diskChanged(note, "otra vez");
    expect(page.active()).toMatchObject({ content: "mío", dirty: true });
  });

  it("saves a dirty document whose file changed, keeping the other text, on a refresh", async () => {
    const id = await withOpenNote("hola");
    page.state().updateContent(id, "mío");
    page.fs.setText(note, "de afuera");
    await page.state().refreshFromDisk();
    expect(page.fs.text(note)).toBe("mío");
    expect(page.fs.text(`${notes}/Clase (versión de afuera).md`)).toBe("de afuera");
  });

  it("does not refresh when the web view says Windows", async () => {
    await withOpenNote("hola");
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (Windows NT 10.0; Win64; x64)");
    page.fs.setText(note, "de afuera");
    await page.state().refreshFromDisk();
    expect(page.active().content).toBe("hola");
  });
});
