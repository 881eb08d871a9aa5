// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { NoteTab } from "./noteTabs";
import { setUpStore, type StoreHarness } from "./testing/storeHarness";

const notes = "/home/ana/Notas";
const n = (path: string): string => `${notes}/${path}`;
const fresh = n("Sin título.md");

let page: StoreHarness;
afterEach(() => page.tearDown());

/** x.md was active; the sidebar then made an empty note and opened it. */
async function withNewNote(files: Record<string, string> = {}): Promise<NoteTab> {
  page = setUpStore({ [n("x.md")]: "equis", ...files }, notes);
  await page.state().openPath(n("x.md"));
  const previous = page.active();
  page.fs.setText(fresh, "");
  await page.state().openPath(fresh);
  return previous;
}

describe("cancelNewEntry: removed", () => {
  it("removes the empty note and shows the document that was active before", async () => {
    const previous = await withNewNote();

    expect(await page.state().cancelNewEntry(fresh, false, previous)).toBe(true);

    expect(page.fs.has(fresh)).toBe(false);
    expect(page.tabAt(fresh)).toBeUndefined();
    expect(page.active()).toMatchObject({ id: previous.id, path: n("x.md"), content: "equis" });
    expect(page.state().tabs.at(-1)?.id).toBe(previous.id);
    expect(page.events.filter((e) => e.kind === "removed" || e.kind === "moved")).toEqual([]);
    expect(page.docs.deletion.path).toBeNull();
  });

  it("starts a new document when none was active before", async () => {
    await withNewNote();

    expect(await page.state().cancelNewEntry(fresh, false)).toBe(true);

    expect(page.active()).toMatchObject({ path: null, title: "Sin título", content: "" });
  });

  it("removes an empty folder and leaves the active document alone", async () => {
    const previous = await withNewNote();
    await page.state().openPath(n("x.md"));
    page.fs.makeFolder(n("Carpeta nueva"));

    expect(await page.state().cancelNewEntry(n("Carpeta nueva"), true, previous)).toBe(true);

    expect(page.fs.has(n("Carpeta nueva"))).toBe(false);
    expect(page.active().path).toBe(n("x.md"));
  });
});

describe("cancelNewEntry: left in place", () => {
  it.each([
    ["the user typed into it", fresh, false, () => page.state().updateContent(page.active().id, "hola")],
    ["another writer put text in it", fresh, false, () => page.fs.setText(fresh, "algo")],
    [
      "a folder that already holds an entry",
      n("Carpeta nueva"),
      true,
      () => page.fs.setText(n("Carpeta nueva/.oculto"), ""),
    ],
    ["an entry outside the notes folder", "/home/ana/otra.md", false, () => page.fs.setText("/home/ana/otra.md", "")],
    ["a note another window holds", fresh, false, () => page.ownership.heldElsewhere.add(fresh)],
  ])("when %s", async (_, path, isDir, arrange) => {
    const previous = await withNewNote();
    if (isDir) page.fs.makeFolder(path);
    arrange();

    expect(await page.state().cancelNewEntry(path, isDir, previous)).toBe(false);

    expect(page.fs.has(path)).toBe(true);
    expect(page.fs.calls.filter((c) => c.op === "remove")).toEqual([]);
  });

  it("puts the document back when the removal fails", async () => {
    const previous = await withNewNote();
    const id = page.active().id;
    page.fs.fail("remove", fresh, "Permission denied (os error 13)");

    expect(await page.state().cancelNewEntry(fresh, false, previous)).toBe(false);

    expect(page.fs.has(fresh)).toBe(true);
    expect(page.state().activeTabId).toBe(id);
    expect(page.tabAt(fresh)?.id).toBe(id);
    expect(page.docs.deletion.path).toBeNull();
  });

  it("never removes a folder recursively: one that gained an entry on the way keeps it", async () => {
    const previous = await withNewNote();
    const folder = n("Carpeta nueva");
    page.fs.makeFolder(folder);
    const release = page.fs.hold("remove", folder);

    const answer = page.state().cancelNewEntry(folder, true, previous);
    await vi.waitFor(() => expect(page.fs.calls.some((c) => c.op === "remove" && c.path === folder)).toBe(true));
    page.fs.setText(`${folder}/pegado.md`, "recién llegado");
    release();

    expect(await answer).toBe(false);
    expect(page.fs.text(`${folder}/pegado.md`)).toBe("recién llegado");
  });
});
