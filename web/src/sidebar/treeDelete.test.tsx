// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { confirmDelete } from "../widgets/confirmDelete";
import {
  collectNotices,
  mountSidebar,
  press,
  rowOf,
  rowPaths,
  tree,
  click,
  type SidebarFixture,
} from "./testing/sidebarFixture";

vi.mock("../widgets/confirmDelete", () => ({ confirmDelete: vi.fn() }));

const notes = "/home/ana/Notas";
const asked = vi.mocked(confirmDelete);
let f: SidebarFixture;

afterEach(async () => {
  await f.tearDown();
  asked.mockReset();
});

function manyNotes(folder: string, count: number): Record<string, string> {
  return Object.fromEntries(Array.from({ length: count }, (_, i) => [`${folder}/n${i}.md`, ""]));
}

describe("deleting from the tree", () => {
  it("asks with the folder's notes counted up to 1000, then sends it to the recycle bin", async () => {
    f = await mountSidebar({ ...manyNotes(`${notes}/Viejo`, 1500), [`${notes}/Plan.md`]: "" }, notes);
    const seen = collectNotices();
    asked.mockResolvedValue(true);
    await click(rowOf(`${notes}/Viejo`));
    await press(tree(), "Delete");
    expect(asked).toHaveBeenCalledWith({ name: "Viejo", isDir: true, notes: 1000 });
    expect(f.h.trashed).toEqual([`${notes}/Viejo`]);
    expect(rowPaths()).toEqual([`${notes}/Plan.md`]);
    expect(seen).toEqual([{ message: "La carpeta «Viejo» quedó en la Papelera.", kind: "ok" }]);
    expect(document.activeElement).toBe(tree());
  });

  it("leaves everything in place when the user says no", async () => {
    f = await mountSidebar({ [`${notes}/Plan.md`]: "" }, notes);
    asked.mockResolvedValue(false);
    await click(rowOf(`${notes}/Plan.md`));
    await press(tree(), "Backspace", { ctrlKey: true });
    expect(asked).toHaveBeenCalledWith({ name: "Plan", isDir: false, notes: 0 });
    expect(f.h.trashed).toEqual([]);
    expect(rowPaths()).toEqual([`${notes}/Plan.md`]);
  });

  it("gives the store's reason when another window holds the note, else says nothing was deleted", async () => {
    f = await mountSidebar({ [`${notes}/Plan.md`]: "", [`${notes}/Otra.md`]: "" }, notes);
    const seen = collectNotices();
    asked.mockResolvedValue(true);
    f.h.ownership.heldElsewhere.add(`${notes}/Plan.md`);
    await click(rowOf(`${notes}/Plan.md`));
    await press(tree(), "Delete");
    f.h.commands.editor_trash_entry = () => {
      throw "No se pudo mandar a la Papelera.";
    };
    await click(rowOf(`${notes}/Otra.md`));
    await press(tree(), "Delete");
    expect(seen.map((notice) => notice.message)).toEqual([
      "«Plan» está abierta en otra ventana de Corvela Tessaro, así que no se borró nada. Abrí otra nota en esa ventana o cerrala, y volvé a intentarlo.",
      "No pude borrar «Otra». No se borró nada: sigue en su lugar.",
    ]);
    expect(rowPaths()).toEqual([`${notes}/Otra.md`, `${notes}/Plan.md`]);
  });
});
