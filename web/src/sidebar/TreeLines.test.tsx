// @vitest-environment jsdom
// The tree draws only the lines near its view; these tests give the body a height of ten rows
// (jsdom lays nothing out) and scroll it as a user would.
import { afterEach, describe, expect, it } from "vitest";
import { settle } from "../testing/renderView";
import {
  button,
  click,
  drag,
  dragData,
  fire,
  layOutTree,
  mountSidebar,
  press,
  renameBox,
  rowOf,
  rowPaths,
  tree,
  typeName,
  type SidebarFixture,
} from "./testing/sidebarFixture";

const notes = "/home/ana/Notas";
const note = (n: number): string => `${notes}/Nota ${String(n).padStart(3, "0")}.md`;
const manyNotes = (count: number, more: Record<string, string> = {}): Record<string, string> => ({
  ...Object.fromEntries(Array.from({ length: count }, (_, n) => [note(n), ""])),
  ...more,
});
let f: SidebarFixture | undefined;

afterEach(async () => {
  await f?.tearDown();
  f = undefined;
  delete window.__CORVELA_VENTANA__;
});

/** Gives the body a height of 260 px (ten rows) and lays the tree out. */
async function tenRowsHigh(): Promise<ReturnType<typeof layOutTree>> {
  Object.defineProperty(tree(), "clientHeight", { configurable: true, value: 260 });
  const layout = layOutTree();
  await scrollTo(tree().scrollTop);
  return layout;
}

async function scrollTo(top: number): Promise<void> {
  tree().scrollTop = top;
  await fire(tree(), new Event("scroll"));
}

const drawnRange = (): [string | undefined, string | undefined, number] => {
  const paths = rowPaths();
  return [paths[0], paths.at(-1), paths.length];
};

describe("the lines drawn", () => {
  it.each([
    // Ten rows in view, twelve more below and above as a margin.
    ["at the top", 0, [note(0), note(21), 22]],
    ["half way down", 500 * 26, [note(488), note(521), 34]],
    ["at the end", 1000 * 26 - 260, [note(978), note(999), 22]],
  ])("%s are those in view and a margin, each at its height", async (_, scrollTop, range) => {
    f = await mountSidebar(manyNotes(1000), notes);
    await tenRowsHigh();
    await scrollTo(scrollTop);
    expect(drawnRange()).toEqual(range);
    const first = Number(rowPaths()[0]!.match(/(\d+)\.md$/)![1]);
    expect(rowPaths().map((path) => rowOf(path)!.style.top)).toEqual(rowPaths().map((_, i) => `${(first + i) * 26}px`));
    // The box is as high as all rows, so that the body scrolls as far as they need.
    expect(tree().querySelector<HTMLElement>(".tree-lines")!.style.height).toBe(`${1000 * 26}px`);
  });

  it('make room for the "Vacía" line of an open, empty folder, and a drop there goes into that folder', async () => {
    f = await mountSidebar({ [`${notes}/A/nota.md`]: "", [`${notes}/B/b.md`]: "", [`${notes}/x.md`]: "" }, notes);
    f.h.fs.delete(`${notes}/A/nota.md`);
    await click(rowOf(`${notes}/A`)!.querySelector(".tree-caret")!);
    const layout = await tenRowsHigh();
    const empty = tree().querySelector<HTMLElement>(".tree-empty")!;
    expect([empty.textContent, empty.dataset.path, empty.style.top, empty.style.height]).toEqual([
      "Vacía",
      `${notes}/A`,
      "26px",
      "24px",
    ]);
    expect(rowOf(`${notes}/B`)!.style.top).toBe("50px");

    const data = dragData();
    const y = layout.yOf(`${notes}/A`, 1.5);
    await drag(rowOf(`${notes}/x.md`)!, "dragstart", data);
    expect(await drag(empty, "dragover", data, y)).toBe(true);
    // The first place inside the folder: a line at the folder's bottom edge, one level in.
    expect(rowOf(`${notes}/A`)!.classList.contains("drop-after")).toBe(true);
    await drag(empty, "drop", data, y);
    await drag(rowOf(`${notes}/x.md`) ?? tree(), "dragend", data);
    await settle();
    expect(f.h.fs.has(`${notes}/A/x.md`)).toBe(true);
    expect(tree().querySelector(".tree-empty")).toBeNull();
  });
});

describe("scrolling the tree", () => {
  it("keeps the row the keys select in view", async () => {
    f = await mountSidebar(manyNotes(100), notes);
    await tenRowsHigh();
    await click(rowOf(note(0)));
    for (let i = 0; i < 10; i++) await press(tree(), "ArrowDown");
    // Row 10 spans 260–286: the view moves down just enough.
    expect(tree().scrollTop).toBe(26);
    expect(rowOf(note(10))?.classList.contains("selected")).toBe(true);

    await scrollTo(100 * 26 - 260);
    await click(rowOf(note(99)));
    await press(tree(), "ArrowDown");
    expect(tree().scrollTop).toBe(0);
    expect(rowOf(note(0))?.classList.contains("selected")).toBe(true);
    await press(tree(), "ArrowUp");
    expect(rowOf(note(0))?.classList.contains("selected")).toBe(true);
  });

  it("finds the drop target under the pointer from the scrolled position", async () => {
    f = await mountSidebar(manyNotes(100), notes);
    const layout = await tenRowsHigh();
    await scrollTo(50 * 26);
    const data = dragData();
    await drag(rowOf(note(52))!, "dragstart", data);
    expect(await drag(rowOf(note(55))!, "dragover", data, layout.yOf(note(55), 0.2))).toBe(true);
    expect(document.querySelector(".drop-before")?.getAttribute("data-path")).toBe(note(55));
    // The dragged row stays drawn when the tree scrolls far away from it, so its drag can end.
    await scrollTo(0);
    expect(rowOf(note(52))).toBeTruthy();
    await drag(rowOf(note(52))!, "dragend", data);
    await scrollTo(1);
    expect(rowOf(note(52))).toBeUndefined();
  });

  it("brings a new note sorted far down into view for naming, and keeps its box while scrolled away", async () => {
    f = await mountSidebar(manyNotes(300), notes);
    await tenRowsHigh();
    await click(button("Nueva nota"));
    const created = `${notes}/Sin título.md`;
    // The new note is row 300, at 7800–7826.
    expect(tree().scrollTop).toBe(7826 - 260);
    expect(document.activeElement).toBe(renameBox());
    await typeName("Tarea");
    await scrollTo(0);
    expect(rowOf(created)).toBeTruthy();
    expect(renameBox()?.value).toBe("Tarea");
    await press(renameBox()!, "Enter");
    expect(f.h.fs.has(`${notes}/Tarea.md`)).toBe(true);
  });

  it("shows the note a folder window opens", async () => {
    window.__CORVELA_VENTANA__ = { carpeta: notes };
    f = await mountSidebar(manyNotes(300), notes);
    await tenRowsHigh();
    await f.h.state().openPath(note(250));
    await settle();
    expect(tree().scrollTop).toBe(251 * 26 - 260);
    expect(rowOf(note(250))?.classList.contains("selected")).toBe(true);
  });
});
