// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { loadSidebarWidth } from "./sidebarWidth";

afterEach(() => {
  window.localStorage.clear();
  delete window.__CORVELA_VENTANA__;
});

describe("the stored width", () => {
  it.each([
    ["300", 300],
    ["170", 170],
    ["480", 480],
    ["600", 248],
    ["169.9", 248],
    ["ancho", 248],
    ["", 248],
    ["Infinity", 248],
    [null, 248],
  ])("%j comes back as %d", (stored, width) => {
    if (stored !== null) window.localStorage.setItem("corvela_editor_barra_ancho", stored);
    expect(loadSidebarWidth()).toBe(width);
  });
});
