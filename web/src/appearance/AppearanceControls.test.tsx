// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { onPageEvent, pageEvent } from "../events/pageEvents";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import { AppearanceControls, loadAppearancePanels } from "./AppearanceControls";
import { appearanceStorageKey, loadAppearance } from "./appearanceSettings";
import { builtInSkins } from "./builtInSkins";
import { __test as cursorTest, cursorNoticeEnabled, cursorNoticeStorageKey } from "./cursorNotice";
import { __test as fontTest, fontStack } from "./editorFonts";
import { darkPalette, lightPalette } from "./palettes";
import { click, key, layOut, pointerEnter, pointerLeave, pointerMove, press } from "./testing/pointer";
import { tonePalette } from "./tonePalette";

// The views that load on first draw are loaded ahead: these tests watch what they do once drawn.
beforeAll(() => loadAppearancePanels());

const nord = builtInSkins.find((skin) => skin.name === "Nord")!;
let view: RenderedView | undefined;
let shell: FakeShell;

const root = document.documentElement;
const pageVariable = (name: string): string => root.style.getPropertyValue(name);
const stored = () => JSON.parse(localStorage.getItem(appearanceStorageKey) ?? "null");
const sentAccents = (): unknown[] =>
  shell.calls.filter((call) => call.cmd === "editor_native_accent").map((call) => call.args.accent);
const button = (label: string) =>
  document.querySelector<HTMLButtonElement>(`.appearance-controls > button[aria-label="${label}"]`)!;
const dialogNamed = (label: string) => document.querySelector(`[role="dialog"][aria-label="${label}"]`);
const fontButton = (font: string) =>
  [...document.querySelectorAll<HTMLButtonElement>(".font-popover-font")].find((b) => b.textContent?.startsWith(font))!;
const slider = () => document.querySelector<HTMLElement>('[role="slider"]')!;

function store(record: Record<string, unknown>): void {
  localStorage.setItem(appearanceStorageKey, JSON.stringify({ ...loadAppearance(), ...record }));
}

/** Draws the controls, inside the desktop shell unless told otherwise. */
async function mount(inShell = true): Promise<void> {
  view = renderView(<AppearanceControls inShell={inShell} />);
  await settle();
}

function openScale(): HTMLElement {
  click(button("Estilo"));
  const scale = slider();
  layOut(scale, 100, 200);
  return scale;
}

beforeEach(() => {
  fontTest.useMeasurer(null);
  shell = installFakeShell();
});

afterEach(() => {
  view?.unmount();
  view = undefined;
  shell.uninstall();
  localStorage.clear();
  cursorTest.forget();
  root.removeAttribute("style");
  root.className = "";
});

describe("AppearanceControls", () => {
  it("puts the saved appearance into the page when first shown and sends its accent once", async () => {
    store({ colors: nord.colors, fontSize: 18, whiteOnHover: true, skin: "Nord" });
    const changed = vi.fn();
    const stop = onPageEvent(pageEvent.appearanceChanged, changed);
    await mount();
    stop();
    expect(pageVariable("--bg")).toBe(nord.colors.background);
    expect(pageVariable("--editor-font-size")).toBe("18px");
    expect(root.classList.contains("editor-white-hover")).toBe(true);
    expect(changed).toHaveBeenCalled();
    expect(new Set(sentAccents())).toEqual(new Set([nord.colors.accent]));
  });

  it("sends no accent outside the desktop shell", async () => {
    store({ colors: nord.colors, skin: "Nord" });
    await mount(false);
    expect(pageVariable("--bg")).toBe(nord.colors.background);
    expect(sentAccents()).toEqual([]);
  });

  it("shows the three buttons in order, marking the open one", async () => {
    await mount();
    const buttons = [...document.querySelectorAll<HTMLButtonElement>(".appearance-controls > button")];
    expect(buttons.map((b) => [b.getAttribute("aria-label"), b.title, b.getAttribute("aria-haspopup")])).toEqual([
      ["Fuente", "Fuente", "dialog"],
      ["Estilo", "Claro u oscuro", "dialog"],
      ["Colores", "Estilos y colores", "dialog"],
    ]);
    click(button("Fuente"));
    expect([button("Fuente").getAttribute("aria-expanded"), button("Fuente").classList.contains("active")]).toEqual([
      "true",
      true,
    ]);
    click(button("Estilo"));
    expect(dialogNamed("Elegir fuente")).toBeNull();
    expect(button("Estilo").getAttribute("aria-expanded")).toBe("true");
    expect(button("Fuente").getAttribute("aria-expanded")).toBe("false");
    click(button("Estilo"));
    expect(dialogNamed("Elegir tema")).toBeNull();
  });

  describe("font popover", () => {
    it("previews a font while pointed at or focused, and brings the saved one back without saving", async () => {
      await mount();
      click(button("Fuente"));
      pointerEnter(fontButton("Monaco"));
      expect(pageVariable("--editor-font")).toBe(fontStack("Monaco"));
      pointerLeave(fontButton("Monaco"), document.querySelector(".font-popover-title")!);
      expect(pageVariable("--editor-font")).toBe(fontStack("Menlo"));
      act(() => fontButton("Consolas").focus());
      expect(pageVariable("--editor-font")).toBe(fontStack("Consolas"));
      act(() => fontButton("Consolas").blur());
      pointerEnter(fontButton("Courier New"));
      pointerLeave(dialogNamed("Elegir fuente")!);
      expect(pageVariable("--editor-font")).toBe(fontStack("Menlo"));
      expect(stored()).toBeNull();
    });

    it("lists the fonts, written in themselves, with a check after the one in force", async () => {
      await mount();
      click(button("Fuente"));
      const fonts = [...document.querySelectorAll<HTMLButtonElement>(".font-popover-font")];
      expect(fonts.map((b) => b.textContent)).toEqual([
        "Menlo✓",
        "Monaco",
        "SF Mono",
        "PT Mono",
        "Andale Mono",
        "Courier New",
        "Courier",
        "Consolas",
        "Cascadia Mono",
        "Lucida Console",
      ]);
      expect(fonts[2]!.style.fontFamily).toContain('"SF Mono"');
    });

    it("offers the font in force alone when none of the list is installed", async () => {
      fontTest.useMeasurer({ font: "", measureText: () => ({ width: 100 }) });
      await mount();
      click(button("Fuente"));
      expect([...document.querySelectorAll(".font-popover-font")].map((b) => b.textContent)).toEqual(["Menlo✓"]);
    });

    it("saves a chosen font as an own combination and closes", async () => {
      await mount();
      click(button("Fuente"));
      click(fontButton("Monaco"));
      expect(stored()).toMatchObject({ font: "Monaco", skin: null });
      expect(dialogNamed("Elegir fuente")).toBeNull();
      expect(pageVariable("--editor-font")).toBe(fontStack("Monaco"));
    });

    it("steps the size within its bounds, clearing the skin, and keeps the popover open", async () => {
      store({ fontSize: 12, skin: "Nord" });
      await mount();
      click(button("Fuente"));
      const smaller = document.querySelector<HTMLButtonElement>('[aria-label="Disminuir tamaño de letra"]')!;
      click(smaller);
      expect(stored()).toMatchObject({ fontSize: 11, skin: null });
      expect(smaller.disabled).toBe(true);
      expect(document.querySelector('.font-popover-size [aria-live="polite"]')!.textContent).toBe("11");
      expect(pageVariable("--editor-font-size")).toBe("11px");
      expect(dialogNamed("Elegir fuente")).not.toBeNull();
      store({ fontSize: 24 });
      view!.unmount();
      await mount();
      click(button("Fuente"));
      const larger = document.querySelector<HTMLButtonElement>('[aria-label="Aumentar tamaño de letra"]')!;
      expect(larger.disabled).toBe(true);
      click(document.querySelector('[aria-label="Disminuir tamaño de letra"]')!);
      expect(stored()).toMatchObject({ fontSize: 23 });
    });

    it("turns the hover highlight on and off without touching the skin", async () => {
      store({ skin: "Nord", colors: nord.colors });
      await mount();
      click(button("Fuente"));
      const highlight = [...document.querySelectorAll<HTMLInputElement>('.font-popover input[type="checkbox"]')][0]!;
      expect(highlight.checked).toBe(true);
      click(highlight);
      expect(stored()).toMatchObject({ whiteOnHover: false, skin: "Nord" });
      expect(root.classList.contains("editor-white-hover")).toBe(false);
      expect(dialogNamed("Elegir fuente")).not.toBeNull();
    });

    it("keeps the cursor-return ring apart from the appearance record", async () => {
      await mount();
      click(button("Fuente"));
      const ring = [...document.querySelectorAll<HTMLInputElement>('.font-popover input[type="checkbox"]')][1]!;
      expect(ring.parentElement!.textContent).toBe("Mostrar dónde quedó el cursor al volver a la app");
      click(ring);
      expect(ring.checked).toBe(false);
      expect(localStorage.getItem(cursorNoticeStorageKey)).toBe("apagado");
      expect(cursorNoticeEnabled()).toBe(false);
      expect(stored()).toBeNull();
    });
  });

  describe("theme popover", () => {
    it("recolours the page under the pointer, sends each new accent, and restores the saved colours on leaving", async () => {
      await mount();
      const scale = openScale();
      pointerMove(scale, 150);
      expect(pageVariable("--bg")).toBe(tonePalette(25).background);
      expect(document.querySelector(".theme-popover-readout")!.textContent).toBe("Oscuro · 25");
      await settle();
      pointerMove(scale, 260);
      await settle();
      expect(pageVariable("--accent")).toBe(tonePalette(80).accent);
      expect(sentAccents()).toContain(tonePalette(25).accent);
      expect(sentAccents().at(-1)).toBe(tonePalette(80).accent);
      pointerLeave(scale, document.querySelector(".theme-popover-head")!);
      await settle();
      expect(pageVariable("--bg")).toBe(darkPalette.background);
      expect(sentAccents().at(-1)).toBe(darkPalette.accent);
      expect(stored()).toBeNull();
    });

    it("saves the clicked tone with its palette; the far left is the dark skin", async () => {
      store({ tone: 40, colors: nord.colors, skin: "Nord" });
      await mount();
      const scale = openScale();
      click(scale, 160);
      expect(stored()).toMatchObject({ tone: 30, colors: tonePalette(30), skin: null });
      click(scale, 40);
      expect(stored()).toMatchObject({ tone: 0, colors: darkPalette, skin: "Corvela" });
      expect(dialogNamed("Elegir tema")).not.toBeNull();
    });

    it.each([
      [99, "ArrowRight", 100, "Corvela claro"],
      [99, "ArrowUp", 100, "Corvela claro"],
      [1, "ArrowLeft", 0, "Corvela"],
      [1, "ArrowDown", 0, "Corvela"],
      [40, "ArrowRight", 42, null],
      [40, "Home", 0, "Corvela"],
      [40, "End", 100, "Corvela claro"],
    ])("from tone %d, %s saves %d with the skin %j", async (tone, name, expected, skin) => {
      store({ tone });
      await mount();
      expect(key(openScale(), name)).toBe(true);
      expect(stored()).toMatchObject({ tone: expected, skin });
    });

    it("steps from the saved tone, not from the one previewed, and ignores other keys", async () => {
      store({ tone: 10 });
      await mount();
      const scale = openScale();
      pointerMove(scale, 250);
      expect(key(scale, "ArrowRight")).toBe(true);
      expect(stored()).toMatchObject({ tone: 12 });
      expect(key(scale, "PageDown")).toBe(false);
      expect(stored()).toMatchObject({ tone: 12 });
    });

    it("describes the tone and shows it on the thumb", async () => {
      store({ tone: 70 });
      await mount();
      openScale();
      const scale = slider();
      expect([
        scale.getAttribute("aria-valuenow"),
        scale.getAttribute("aria-valuetext"),
        scale.getAttribute("aria-label"),
      ]).toEqual(["70", "Claro, 70", "Tema de muy oscuro a muy claro"]);
      const thumb = document.querySelector<HTMLElement>(".theme-popover-thumb")!;
      expect(thumb.style.left).toBe("70%");
      expect(thumb.style.borderColor).toBe("rgb(23, 23, 26)");
      expect(document.querySelector(".theme-popover-readout")!.textContent).toBe("Claro · 70");
    });

    it("opens the colours dialog in place of the popover", async () => {
      await mount();
      click(button("Estilo"));
      click(document.querySelector(".theme-popover-all")!);
      expect(dialogNamed("Elegir tema")).toBeNull();
      expect(document.querySelector('[role="dialog"][aria-labelledby="styles-modal-title"]')).not.toBeNull();
      expect(button("Colores").getAttribute("aria-expanded")).toBe("true");
    });
  });

  describe("closing", () => {
    it("closes a popover and drops its preview on a press outside or Escape, but not on a press inside", async () => {
      const outside = document.createElement("div");
      document.body.append(outside);
      await mount();
      click(button("Fuente"));
      pointerEnter(fontButton("Monaco"));
      press(document.querySelector(".font-popover-title")!);
      expect(dialogNamed("Elegir fuente")).not.toBeNull();
      press(outside);
      expect(dialogNamed("Elegir fuente")).toBeNull();
      expect(pageVariable("--editor-font")).toBe(fontStack("Menlo"));
      const scale = openScale();
      pointerMove(scale, 300);
      key(document.body, "Escape");
      expect(dialogNamed("Elegir tema")).toBeNull();
      expect(pageVariable("--bg")).toBe(darkPalette.background);
      outside.remove();
    });

    it("leaves the colours dialog open on a press outside the controls", async () => {
      await mount();
      click(button("Colores"));
      press(document.body);
      expect(document.querySelector(".styles-modal")).not.toBeNull();
    });
  });

  describe("the open-appearance event", () => {
    // Raised on the window directly: any detail can arrive, not only the typed ones.
    const raise = (detail: unknown) =>
      act(() => void window.dispatchEvent(new CustomEvent(pageEvent.openAppearance, { detail })));

    it("opens what it names, the colours dialog even over the font popover", async () => {
      await mount();
      raise("font");
      expect(dialogNamed("Elegir fuente")).not.toBeNull();
      raise("palette");
      expect(dialogNamed("Elegir fuente")).toBeNull();
      expect(document.querySelector(".styles-modal")).not.toBeNull();
      raise("style");
      expect(document.querySelector(".styles-modal")).toBeNull();
      expect(dialogNamed("Elegir tema")).not.toBeNull();
    });

    it("ignores other details", async () => {
      await mount();
      raise("colores");
      raise(undefined);
      expect(document.querySelector('[role="dialog"]')).toBeNull();
    });
  });

  it("applies, saves and closes from the colours dialog", async () => {
    await mount();
    click(button("Colores"));
    click(document.querySelector('[title="Ver «Corvela claro»"]')!);
    expect(pageVariable("--bg")).toBe(darkPalette.background);
    click([...document.querySelectorAll(".styles-modal-footer button")].find((b) => b.textContent === "Aplicar")!);
    await settle();
    expect(document.querySelector(".styles-modal")).toBeNull();
    expect(stored()).toMatchObject({ skin: "Corvela claro", colors: lightPalette });
    expect(pageVariable("--bg")).toBe(lightPalette.background);
    expect(sentAccents().at(-1)).toBe(lightPalette.accent);
  });
});
