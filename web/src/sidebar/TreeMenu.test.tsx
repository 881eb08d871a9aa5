// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fire, mountSidebar, press, renameBox, rowOf, tree, type SidebarFixture } from "./testing/sidebarFixture";

const notes = "/home/ana/Notas";
let f: SidebarFixture;

beforeEach(async () => {
  f = await mountSidebar({ [`${notes}/Plan.md`]: "", [`${notes}/Clases/a.md`]: "" }, notes);
});

afterEach(() => f.tearDown());

const menu = () => document.querySelector<HTMLElement>(".tree-menu");
const labels = () => Array.from(menu()?.querySelectorAll("[role=menuitem]") ?? [], (item) => item.textContent);
const openMenu = (target: Element, x = 40, y = 40) =>
  fire(target, new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: x, clientY: y }));

describe("the context menu", () => {
  it.each([
    ["a note", `${notes}/Plan.md`, ["Abrir", "Nueva nota", "Nueva carpeta", "Renombrar", "Borrar nota…"]],
    [
      "a folder",
      `${notes}/Clases`,
      ["Abrir carpeta", "Nueva nota aquí", "Nueva carpeta aquí", "Renombrar", "Borrar carpeta…"],
    ],
    ["the blank area", null, ["Nueva nota", "Nueva carpeta", "Actualizar", "Cambiar de carpeta…"]],
  ])("on %s", async (_, path, items) => {
    await openMenu(path === null ? tree() : rowOf(path)!);
    expect(labels()).toEqual(items);
    expect(document.activeElement?.textContent).toBe(items[0]);
    if (path !== null) expect(rowOf(path)?.classList.contains("selected")).toBe(true);
  });

  it("stays 8 pixels inside the window near its bottom-right corner", async () => {
    const measure = Element.prototype.getBoundingClientRect;
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      return this.classList.contains("tree-menu") ? new DOMRect(0, 0, 200, 150) : measure.call(this);
    });
    await openMenu(rowOf(`${notes}/Plan.md`)!, window.innerWidth - 5, window.innerHeight - 5);
    expect(menu()?.style.left).toBe(`${window.innerWidth - 8 - 200}px`);
    expect(menu()?.style.top).toBe(`${window.innerHeight - 8 - 150}px`);
  });

  it("closes before running the chosen item", async () => {
    await openMenu(rowOf(`${notes}/Plan.md`)!);
    const rename = Array.from(menu()!.querySelectorAll("button")).find((b) => b.textContent === "Renombrar")!;
    await fire(rename, new MouseEvent("click", { bubbles: true }));
    expect(menu()).toBeNull();
    expect(renameBox()?.value).toBe("Plan");
  });

  it("gives the focus back to the tree on Escape", async () => {
    tree().focus();
    await openMenu(rowOf(`${notes}/Clases`)!);
    expect(document.activeElement?.textContent).toBe("Abrir carpeta");
    await press(menu()!, "Escape");
    expect(document.activeElement).toBe(tree());
  });

  it.each([
    ["Escape", (target: Element) => press(target, "Escape")],
    ["a press outside", () => fire(document.body, new MouseEvent("mousedown", { bubbles: true }))],
    ["the window's blur", () => fire(window, new Event("blur"))],
    ["a resize", () => fire(window, new Event("resize"))],
  ])("closes on %s", async (_, close) => {
    await openMenu(tree());
    await close(menu()!);
    expect(menu()).toBeNull();
  });
});
