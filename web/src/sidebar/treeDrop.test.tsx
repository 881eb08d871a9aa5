// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { settle } from "../testing/renderView";
import { importNotices } from "./treeDrop";
import {
  click,
  collectNotices,
  drag,
  dragData,
  layOutTree,
  mountSidebar,
  rowOf,
  rowPaths,
  tree,
  type SidebarFixture,
} from "./testing/sidebarFixture";

const notes = "/home/ana/Notas";
const A = `${notes}/A`;
const B = `${notes}/B`;
let f: SidebarFixture;
let layout: ReturnType<typeof layOutTree>;
let notices: ReturnType<typeof collectNotices>;

beforeEach(async () => {
  f = await mountSidebar(
    {
      [`${A}/a1.md`]: "",
      [`${A}/Sub/s.md`]: "",
      [`${B}/b1.md`]: "",
      [`${B}/b2.md`]: "",
      [`${notes}/x.md`]: "",
      [`${notes}/y.md`]: "",
    },
    notes,
  );
  notices = collectNotices();
  layout = layOutTree();
});

afterEach(() => f.tearDown());

const caret = (path: string) => rowOf(path)!.querySelector(".tree-caret")!;
const renames = () => f.h.fs.calls.filter((call) => call.op === "rename");

/** Drags the row of `from` over the tree to `fraction` of the row of `to`, and drops it there. */
async function dropEntry(from: string, to: string, fraction: number): Promise<{ accepted: boolean }> {
  const data = dragData();
  await drag(rowOf(from)!, "dragstart", data);
  const y = layout.yOf(to, fraction);
  await drag(tree(), "dragenter", data, y);
  const accepted = await drag(rowOf(to)!, "dragover", data, y);
  await drag(rowOf(to)!, "drop", data, y);
  await drag(rowOf(from) ?? tree(), "dragend", data);
  await settle();
  return { accepted };
}

describe("dragging an entry of the tree", () => {
  it("refuses a folder dropped onto itself or into a folder inside it", async () => {
    await click(caret(A));
    const data = dragData();
    await drag(rowOf(A)!, "dragstart", data);
    for (const [over, fraction] of [
      [A, 0.5],
      [`${A}/Sub`, 0.5],
      [`${A}/a1.md`, 0.2],
    ] as const) {
      expect(await drag(rowOf(over)!, "dragover", data, layout.yOf(over, fraction))).toBe(false);
      expect(document.querySelector(".drop-target, .drop-before, .drop-after")).toBeNull();
    }
    await drag(rowOf(`${A}/Sub`)!, "drop", data, layout.yOf(`${A}/Sub`, 0.5));
    await settle();
    expect(renames()).toEqual([]);
    expect(f.h.fs.has(`${A}/Sub/s.md`)).toBe(true);
  });

  it("only changes the order when a note is dropped within its own folder", async () => {
    const { accepted } = await dropEntry(`${notes}/y.md`, `${notes}/x.md`, 0.2);
    expect(accepted).toBe(true);
    expect(rowPaths()).toEqual([A, B, `${notes}/y.md`, `${notes}/x.md`]);
    expect(renames()).toEqual([]);
    expect(notices).toEqual([]);
  });

  it("moves a note dropped between two rows of another folder, and puts it there", async () => {
    await click(caret(B));
    await dropEntry(`${notes}/x.md`, `${B}/b2.md`, 0.2);
    expect(f.h.fs.has(`${B}/x.md`)).toBe(true);
    expect(f.h.fs.has(`${notes}/x.md`)).toBe(false);
    expect(rowPaths()).toEqual([A, B, `${B}/b1.md`, `${B}/x.md`, `${B}/b2.md`, `${notes}/y.md`]);
    expect(rowOf(`${B}/x.md`)?.classList.contains("selected")).toBe(true);
  });

  it("moves a note dropped on a closed folder into it and opens it", async () => {
    await dropEntry(`${notes}/x.md`, B, 0.5);
    expect(f.h.fs.has(`${B}/x.md`)).toBe(true);
    expect(rowOf(B)?.closest('[role="treeitem"]')?.getAttribute("aria-expanded")).toBe("true");
  });

  it("marks the folder under the pointer, and opens it after resting there for 650 ms", async () => {
    const data = dragData();
    await drag(rowOf(`${notes}/x.md`)!, "dragstart", data);
    await drag(rowOf(B)!, "dragover", data, layout.yOf(B, 0.5));
    expect(rowOf(B)?.classList.contains("drop-target")).toBe(true);
    await drag(rowOf(A)!, "dragover", data, layout.yOf(A, 0.5));
    await settle(700);
    expect(rowOf(B)?.closest('[role="treeitem"]')?.getAttribute("aria-expanded")).toBe("false");
    expect(rowOf(A)?.closest('[role="treeitem"]')?.getAttribute("aria-expanded")).toBe("true");
  });
});

describe("files dropped from outside", () => {
  async function dropFiles(files: File[], on: string, fraction: number): Promise<void> {
    const data = dragData(["Files"], files);
    const y = layout.yOf(on, fraction);
    expect(await drag(tree(), "dragover", data, y)).toBe(true);
    await drag(tree(), "drop", data, y);
    await settle();
  }
  const file = (name: string) => new File([name], name);

  it("copies the notes in at the drop place and counts what stayed out", async () => {
    await dropFiles(
      [file("uno.png"), file("Plan.md"), file("dos.png"), file("x.md"), file("tres.jpg")],
      `${notes}/y.md`,
      0.2,
    );
    expect(notices).toEqual([{ message: "Copié 2 nota(s). 3 archivo(s) no son notas y quedaron afuera.", kind: "ok" }]);
    // x.md was there already: the copy takes the next free name.
    expect(rowPaths()).toEqual([A, B, `${notes}/x.md`, `${notes}/Plan.md`, `${notes}/x 2.md`, `${notes}/y.md`]);
  });

  it("refuses a drop of nothing but images", async () => {
    await dropFiles([file("uno.png")], `${notes}/y.md`, 0.7);
    expect(notices).toEqual([
      { message: "Solo se pueden traer notas (.md, .markdown o .txt) y carpetas con notas.", kind: "err" },
    ]);
    expect(f.h.fs.files(notes)).not.toContain(`${notes}/uno.png`);
  });

  it("ignores a drag that carries neither an entry nor files", async () => {
    const data = dragData(["text/plain"]);
    expect(await drag(tree(), "dragover", data, layout.yOf(B, 0.5))).toBe(false);
    expect(document.querySelector(".drop-target")).toBeNull();
  });
});

describe("the notices after an import", () => {
  const hint = "Los archivos ya se copiaron. Para actualizar la lista, usá «Actualizar» o «Volver a intentar».";
  it.each([
    [{ copied: 1, skipped: 0 }, true, [["Copié 1 nota(s).", "ok"]]],
    [
      { copied: 2, skipped: 0 },
      false,
      [
        ["Copié 2 nota(s).", "ok"],
        [hint, "ok"],
      ],
    ],
    [{ copied: 0, skipped: 0 }, true, []],
  ])("%j, placed %j", (result, placed, expected) => {
    expect(importNotices(result, placed).map((n) => [n.message, n.kind])).toEqual(expected);
  });
});
