// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { HeldElsewhereError } from "./noteTabs";
import { setUpStore, type StoreHarness } from "./testing/storeHarness";

const notes = "/home/ana/Notas";
const n = (path: string): string => `${notes}/${path}`;
const moveRefusal =
  "«p» está abierta en otra ventana de Corvela Tessaro, así que no se movió nada. Abrí otra nota en esa ventana o cerrala, y volvé a intentarlo.";
const deleteRefusal = moveRefusal.replace("movió", "borró");

let page: StoreHarness;
afterEach(() => page.tearDown());

describe("moves and deletes of what another window holds", () => {
  it.each([
    ["moving the folder", (s: StoreHarness) => s.state().relocateEntry(n("proyectos"), n("otros"), true), moveRefusal],
    [
      "moving the note",
      (s: StoreHarness) => s.state().relocateEntry(n("proyectos/p.md"), n("p.md"), false),
      moveRefusal,
    ],
    ["deleting the folder", (s: StoreHarness) => s.state().trashEntry(n("proyectos"), true), deleteRefusal],
    ["deleting the note", (s: StoreHarness) => s.state().trashEntry(n("proyectos/p.md"), false), deleteRefusal],
  ])("refuse %s, naming the held note, before anything changes", async (_, act, message) => {
    page = setUpStore({ [n("proyectos/p.md")]: "[r](../r.md)", [n("r.md")]: "" }, notes);
    page.ownership.heldElsewhere.add(n("proyectos/p.md"));
    const before = page.fs.calls.length;

    const failure = await act(page).then(
      () => null,
      (error: unknown) => error,
    );

    expect(failure).toBeInstanceOf(HeldElsewhereError);
    expect((failure as Error).message).toBe(message);
    expect(page.fs.calls.slice(before)).toEqual([]);
    expect(page.fs.files()).toEqual([n("proyectos/p.md"), n("r.md")]);
    expect(page.trashed).toEqual([]);
    expect(page.events).toEqual([]);
  });

  it("lets a folder go when the held note only lies in a folder whose name begins the same", async () => {
    page = setUpStore({ [n("proyectos/p.md")]: "", [n("proyectos 2/x.md")]: "" }, notes);
    page.ownership.heldElsewhere.add(n("proyectos 2/x.md"));

    await page.state().relocateEntry(n("proyectos"), n("viejos"), true);
    await page.state().trashEntry(n("viejos"), true);

    expect(page.trashed).toEqual([n("viejos")]);
    expect(page.fs.files()).toEqual([n("proyectos 2/x.md")]);
  });
});
