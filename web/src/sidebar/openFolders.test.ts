// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { loadOpenFolders, openFoldersKey, storeOpenFolders } from "./openFolders";

afterEach(() => {
  window.localStorage.clear();
  delete window.__CORVELA_VENTANA__;
});

describe("the stored open folders", () => {
  it("keeps the first 500 in the order they were opened", () => {
    const opened = Array.from({ length: 501 }, (_, i) => `/home/ana/Notas/c${i}`);
    storeOpenFolders(new Set(opened));
    const stored = loadOpenFolders();
    expect(stored.size).toBe(500);
    expect([...stored].at(-1)).toBe("/home/ana/Notas/c499");
    expect(stored.has("/home/ana/Notas/c500")).toBe(false);
  });

  it.each([
    ["a list with other elements", '["/a", 3, null, "/b"]', ["/a", "/b"]],
    ["an object", '{"/a": true}', []],
    ["text that is not JSON", "[/a", []],
  ])("reads %s", (_, text, paths) => {
    window.localStorage.setItem("corvela_editor_barra_abiertas", text);
    expect([...loadOpenFolders()]).toEqual(paths);
  });

  it("is kept apart in a folder window", () => {
    window.__CORVELA_VENTANA__ = { carpeta: "/home/ana/Clases" };
    expect(openFoldersKey()).toBe("corvela_editor_barra_abiertas:/home/ana/Clases");
    storeOpenFolders(["/home/ana/Clases/a"]);
    expect(window.localStorage.getItem("corvela_editor_barra_abiertas")).toBeNull();
  });
});
