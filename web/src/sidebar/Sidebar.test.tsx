// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { settle } from "../testing/renderView";
import {
  button,
  click,
  collectNotices,
  doubleClick,
  fire,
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
let f: SidebarFixture | undefined;

afterEach(async () => {
  await f?.tearDown();
  f = undefined;
});

const bodyText = (): string => tree().textContent ?? "";
const headText = (): string => document.querySelector(".sidebar-head")?.textContent ?? "";

describe("what the tree shows", () => {
  it("offers to choose a folder while there is none", async () => {
    f = await mountSidebar({}, null);
    expect(bodyText()).toContain(
      "Elegí una carpeta para tus notas. Acá vas a ver sus notas y carpetas, y podés ordenarlas arrastrando.",
    );
    expect(button("Crear «Corvela-Tessaro» en el Escritorio")).toBeTruthy();
    expect(button("Elegir otra carpeta…")).toBeTruthy();
    expect(headText()).toBe("Notas");
    const headButtons = Array.from(document.querySelectorAll(".sidebar-head button"), (b) =>
      b.getAttribute("aria-label"),
    );
    expect(headButtons).toEqual(["Cambiar de carpeta"]);
  });

  it("says it is loading until the folder is listed, then that it is empty", async () => {
    f = await mountSidebar({}, null);
    const release = f.h.fs.hold("readDir", notes);
    f.h.fs.makeFolder(notes);
    await settle();
    f.h.state().setVault(notes);
    await settle();
    expect(bodyText()).toBe("Cargando…");
    release();
    await settle();
    expect(bodyText()).toBe("La carpeta está vacía. Creá una nota con el botón de arriba o con clic derecho.");
    expect(headText()).toBe("Notas");
    expect(button("Nueva nota")).toBeTruthy();
  });

  it("shows the error of a folder that cannot be listed, and lists it again on request", async () => {
    f = await mountSidebar({}, null);
    f.h.fs.makeFolder(notes);
    f.h.fs.fail("readDir", notes, "No such file or directory (os error 2)");
    f.h.state().setVault(notes);
    await settle();
    expect(bodyText()).toContain("No encuentro la carpeta «Notas». Puede que la hayan movido o borrado.");
    expect(button("Nueva nota")).toBeUndefined();
    f.h.fs.setText(`${notes}/Plan.md`, "");
    await click(button("Volver a intentar"));
    expect(rowPaths()).toEqual([`${notes}/Plan.md`]);
  });

  it("writes out the controls that would turn a name around", async () => {
    const path = `${notes}/\u202Egpj.exe.md`;
    f = await mountSidebar({ [path]: "" }, notes);
    expect(rowOf(path)?.textContent).toBe("[U+202E]gpj.exe");
    expect(rowOf(path)?.getAttribute("aria-label")).toBe("[U+202E]gpj.exe");
    expect(rowOf(path)?.title).toBe(`${notes}/[U+202E]gpj.exe.md`);
  });

  // What stands in for the tree (a first run's buttons, a sentence) is no tree item, so the body
  // is a tree only while it lists entries, and then holds nothing but tree items.
  it("is a tree to assistive technology only while it lists entries", async () => {
    const roleOfBody = () => [tree().getAttribute("role"), tree().getAttribute("aria-label")];
    f = await mountSidebar({}, null);
    expect(roleOfBody()).toEqual([null, null]);
    const release = f.h.fs.hold("readDir", notes);
    f.h.fs.makeFolder(notes);
    f.h.state().setVault(notes);
    await settle();
    expect(bodyText()).toBe("Cargando…");
    expect(roleOfBody()).toEqual([null, null]);
    release();
    await settle();
    expect(bodyText()).toContain("La carpeta está vacía.");
    expect(roleOfBody()).toEqual([null, null]);
    await f.tearDown();
    f = await mountSidebar({ [`${notes}/Plan.md`]: "", [`${notes}/Vacía/.keep`]: "" }, notes);
    f.h.fs.delete(`${notes}/Vacía/.keep`); // empty when it is opened: its "Vacía" line is drawn
    await click(rowOf(`${notes}/Vacía`)!.querySelector(".tree-caret")!);
    expect(roleOfBody()).toEqual(["tree", "Notas y carpetas"]);
    const roles = Array.from(tree().querySelectorAll("[role], button, .tree-empty"), (node) =>
      node.getAttribute("role"),
    );
    expect(roles).toEqual(["treeitem", null, "treeitem"]);
  });

  it("opens a note on a click, and on a double-click also starts renaming it; a folder only renames", async () => {
    f = await mountSidebar({ [`${notes}/Plan.md`]: "plan", [`${notes}/Clases/a.md`]: "" }, notes);
    await doubleClick(rowOf(`${notes}/Plan.md`));
    expect(f.h.active().path).toBe(`${notes}/Plan.md`);
    expect(renameBox()?.value).toBe("Plan");
    await press(renameBox()!, "Escape");
    await doubleClick(rowOf(`${notes}/Clases`));
    expect(renameBox()?.value).toBe("Clases");
    expect(rowOf(`${notes}/Clases`)?.closest('[role="treeitem"]')?.getAttribute("aria-expanded")).toBe("false");
    expect(f.h.active().path).toBe(`${notes}/Plan.md`);
  });

  it("reads a note from the press of a click on its row, and the click opens it with that read", async () => {
    const mounted = await mountSidebar({ [`${notes}/Plan.md`]: "plan", [`${notes}/Clases/a.md`]: "" }, notes);
    f = mounted;
    const reads = () => mounted.h.fs.calls.filter((c) => c.op === "readTextFile").map((c) => c.path);
    const pressOn = (target: Element | undefined, button: number) =>
      fire(target!, new MouseEvent("pointerdown", { bubbles: true, cancelable: true, button }));
    await pressOn(rowOf(`${notes}/Clases`), 0);
    await pressOn(rowOf(`${notes}/Plan.md`), 2);
    expect(reads()).toEqual([]);
    await pressOn(rowOf(`${notes}/Plan.md`), 0);
    expect(reads()).toEqual([`${notes}/Plan.md`]);
    await click(rowOf(`${notes}/Plan.md`));
    expect(mounted.h.active()).toMatchObject({ path: `${notes}/Plan.md`, content: "plan" });
    expect(reads()).toEqual([`${notes}/Plan.md`]);
  });
});

describe("a new note", () => {
  it("takes the next free name, opens for naming, and is taken back on Escape", async () => {
    f = await mountSidebar({ [`${notes}/Sin título.md`]: "", [`${notes}/Otra.md`]: "hola" }, notes);
    await f.h.state().openPath(`${notes}/Otra.md`);
    await click(button("Nueva nota"));
    const created = `${notes}/Sin título 2.md`;
    expect(f.h.fs.has(created)).toBe(true);
    expect(f.h.active().path).toBe(created);
    expect(renameBox()?.value).toBe("Sin título 2");
    expect(document.documentElement.classList.contains("tree-renaming")).toBe(true);

    await press(renameBox()!, "Escape");
    expect(f.h.fs.has(created)).toBe(false);
    expect(f.h.active().path).toBe(`${notes}/Otra.md`);
    expect(rowOf(created)).toBeUndefined();
    expect(rowOf(`${notes}/Otra.md`)?.classList.contains("active")).toBe(true);
    expect(document.documentElement.classList.contains("tree-renaming")).toBe(false);
  });

  it.each([
    ["Tarea", "Tarea.md"],
    ["Tarea.txt", "Tarea.txt"],
    [".oculto", null],
    ["a:b", null],
  ])("named %j becomes %j", async (typed, file) => {
    f = await mountSidebar({}, notes);
    const seen = collectNotices();
    await click(button("Nueva nota"));
    await typeName(typed);
    await press(renameBox()!, "Enter");
    const kept = `${notes}/Sin título.md`;
    if (file === null) {
      expect(seen.map((n) => n.message)).toEqual(['El nombre no puede empezar con punto ni llevar / \\ : * ? " < > |']);
      expect(f.h.fs.files(notes)).toEqual([kept]);
    } else {
      expect(f.h.fs.files(notes)).toEqual([`${notes}/${file}`]);
      expect(f.h.active().path).toBe(`${notes}/${file}`);
      expect(rowOf(`${notes}/${file}`)?.classList.contains("selected")).toBe(true);
    }
    // Either way the new note is announced once its naming ended.
    expect(f.h.events).toContainEqual({ kind: "changed", path: file === null ? kept : `${notes}/${file}` });
  });
});

describe("renaming", () => {
  it("keeps the extension as written", async () => {
    f = await mountSidebar({ [`${notes}/Plan.MD`]: "plan" }, notes);
    await click(rowOf(`${notes}/Plan.MD`));
    await press(tree(), "F2");
    await typeName("Plan2");
    await press(renameBox()!, "Enter");
    expect(f.h.fs.files(notes)).toEqual([`${notes}/Plan2.MD`]);
    expect(rowPaths()).toEqual([`${notes}/Plan2.MD`]);
  });

  const renamePlan = () => doubleClick(rowOf(`${notes}/Plan.md`));
  it.each([
    ["Enter on a renamed note", "Enter", renamePlan, "tree"],
    ["Escape on a renamed note", "Escape", renamePlan, "tree"],
    ["Enter on a new folder", "Enter", () => click(button("Nueva carpeta")), "tree"],
    ["Enter on a new note", "Enter", () => click(button("Nueva nota")), "editor"],
  ])("after %s the focus goes to the %s", async (_, key, start, goesTo) => {
    f = await mountSidebar({ [`${notes}/Plan.md`]: "plan" }, notes);
    await start();
    await typeName("Otro");
    let editorAsked = 0;
    const count = (): void => void editorAsked++;
    const stop = onPageEvent(pageEvent.editorFocus, count);
    await press(renameBox()!, key);
    stop();
    expect(renameBox()).toBeNull();
    expect(document.activeElement === tree()).toBe(goesTo === "tree");
    expect(editorAsked).toBe(goesTo === "editor" ? 1 : 0);
  });

  it("tells why a note another window holds was not renamed", async () => {
    f = await mountSidebar({ [`${notes}/Plan.md`]: "plan" }, notes);
    const seen = collectNotices();
    f.h.ownership.heldElsewhere.add(`${notes}/Plan.md`);
    await doubleClick(rowOf(`${notes}/Plan.md`));
    await typeName("Otro");
    await press(renameBox()!, "Enter");
    expect(seen.at(-1)?.message).toBe(
      "No pude renombrar. «Plan» está abierta en otra ventana de Corvela Tessaro, así que no se movió nada. Abrí otra nota en esa ventana o cerrala, y volvé a intentarlo.",
    );
    expect(f.h.fs.files(notes)).toEqual([`${notes}/Plan.md`]);
  });
});

describe("the open folders", () => {
  it("follow a renamed folder, and come back open after a remount", async () => {
    f = await mountSidebar({ [`${notes}/Clases/Sub/s.md`]: "", [`${notes}/Clases/a.md`]: "" }, notes);
    await click(rowOf(`${notes}/Clases`)!.querySelector(".tree-caret")!);
    await click(rowOf(`${notes}/Clases/Sub`)!.querySelector(".tree-caret")!);
    await doubleClick(rowOf(`${notes}/Clases`));
    await typeName("Cursos");
    await press(renameBox()!, "Enter");
    const open = [`${notes}/Cursos`, `${notes}/Cursos/Sub`, `${notes}/Cursos/Sub/s.md`, `${notes}/Cursos/a.md`];
    expect(rowPaths()).toEqual(open);

    await f.remount();
    expect(rowPaths()).toEqual(open);
  });
});

describe("the active note", () => {
  it("is listed when its listed folder did not show it yet", async () => {
    f = await mountSidebar({ [`${notes}/Plan.md`]: "" }, notes);
    // Written by another program, then opened from outside the tree.
    f.h.fs.setText(`${notes}/Nueva.md`, "hola");
    await f.h.state().openPath(`${notes}/Nueva.md`);
    await settle();
    expect(rowOf(`${notes}/Nueva.md`)?.classList.contains("active")).toBe(true);
  });
});

describe("the collection button", () => {
  const foot = (): HTMLButtonElement => document.querySelector<HTMLButtonElement>(".sidebar-foot button")!;
  const shown = () => ({
    open: f!.h.state().tessaroOpen,
    className: foot().className,
    pressed: foot().getAttribute("aria-pressed"),
  });

  it("shows the collection's name and icon with its tooltip, and opens and closes the panel", async () => {
    f = await mountSidebar({ [`${notes}/Plan.md`]: "" }, notes);
    expect(foot().textContent).toBe("Mis notas");
    expect(foot().querySelector("svg.collection-icon")).not.toBeNull();
    expect(foot().title).toBe("Mis notas: tus notas y enlaces de Corvela");
    expect(shown()).toEqual({ open: false, className: "sidebar-tessaro", pressed: "false" });
    await click(foot());
    expect(shown()).toEqual({ open: true, className: "sidebar-tessaro active", pressed: "true" });
    await click(foot());
    expect(shown()).toEqual({ open: false, className: "sidebar-tessaro", pressed: "false" });
  });

  it("follows the store when a note opened from the tree closes the panel", async () => {
    f = await mountSidebar({ [`${notes}/Plan.md`]: "" }, notes);
    await click(foot());
    await click(rowOf(`${notes}/Plan.md`));
    expect(f.h.state().activeTab()?.path).toBe(`${notes}/Plan.md`);
    expect(shown()).toEqual({ open: false, className: "sidebar-tessaro", pressed: "false" });
  });
});

describe("in a folder window", () => {
  afterEach(() => {
    delete window.__CORVELA_VENTANA__;
  });

  it("cannot change its folder, and selects the note it opens", async () => {
    window.__CORVELA_VENTANA__ = { carpeta: notes };
    f = await mountSidebar({ [`${notes}/Clases/a.md`]: "", [`${notes}/Plan.md`]: "" }, notes);
    expect(button("Cambiar de carpeta")).toBeUndefined();
    await f.h.state().openPath(`${notes}/Plan.md`);
    await settle();
    expect(rowOf(`${notes}/Plan.md`)?.classList.contains("selected")).toBe(true);
  });
});
