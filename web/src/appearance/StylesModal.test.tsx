// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import { defaultAppearance, loadAppearance, type AppearanceSettings } from "./appearanceSettings";
import { builtInSkins } from "./builtInSkins";
import { colorKeys } from "./colorKeys";
import { darkPalette, lightPalette } from "./palettes";
import type { Skin } from "./skin";
import { StylesModal } from "./StylesModal";
import { changeValue, click, key, press } from "./testing/pointer";
import { loadUserSkins, saveUserSkins, userSkinsStorageKey } from "./userSkins";

const nord = builtInSkins.find((skin) => skin.name === "Nord")!;
const fonts = ["Menlo", "Monaco", "Consolas"];
const clase: Skin = {
  name: "Clase",
  colors: { ...lightPalette, accent: "#aa0000" },
  typography: { font: "Consolas", fontSize: 20, lineHeight: 2, headingScales: [150, 100, 100, 100, 100] },
  builtIn: false,
};

let view: RenderedView | undefined;
let onApply: ReturnType<typeof vi.fn<(settings: AppearanceSettings, close: boolean) => void>>;
let onClose: ReturnType<typeof vi.fn<() => void>>;

function open(changes: Partial<AppearanceSettings> = {}, userSkins: Skin[] = []): void {
  if (userSkins.length > 0) saveUserSkins(userSkins);
  onApply = vi.fn();
  onClose = vi.fn();
  const settings = { ...loadAppearance(), ...changes };
  view = renderView(
    <StylesModal settings={settings} defaults={defaultAppearance} fonts={fonts} onApply={onApply} onClose={onClose} />,
  );
}

const modal = () => document.querySelector<HTMLElement>(".styles-modal")!;
const status = () => document.querySelector(".styles-modal-status")!.textContent;
const byLabel = <T extends Element = HTMLElement>(label: string) =>
  document.querySelector<T>(`[aria-label="${label}"]`)!;
const footerButton = (text: string) =>
  [...document.querySelectorAll<HTMLButtonElement>(".styles-modal-footer button")].find((b) => b.textContent === text)!;
const viewSkin = (name: string) => click(document.querySelector(`[title="Ver «${name}»"]`)!);
const preview = () =>
  document.querySelector<HTMLElement>('[role="img"][aria-label="Vista previa de Corvela Tessaro"]')!;
const previewVariable = (name: string) => preview().style.getPropertyValue(name);
const namingField = () => document.querySelector<HTMLInputElement>('[aria-label="Nombre del skin"]');
const lastApplied = () => onApply.mock.calls.at(-1)!;
const setColour = (label: string, value: string) => changeValue(byLabel<HTMLInputElement>(`Color de ${label}`), value);

beforeEach(() => localStorage.clear());
afterEach(() => {
  view?.unmount();
  view = undefined;
  document.documentElement.removeAttribute("style");
  vi.unstubAllGlobals();
});

describe("StylesModal", () => {
  it("opens as a modal dialog labelled by its title, with every part in place", () => {
    open({ skin: "Nord", colors: nord.colors }, [clase]);
    expect(modal().getAttribute("role")).toBe("dialog");
    expect(modal().getAttribute("aria-modal")).toBe("true");
    expect(document.getElementById(modal().getAttribute("aria-labelledby")!)!.textContent).toBe("Estilos y colores");
    const cards = [...document.querySelectorAll('[aria-label="Skins"] > li')];
    expect(cards).toHaveLength(builtInSkins.length + 1);
    expect(cards.at(-1)!.textContent).toBe("ClaseCreado por vosEditar");
    expect(byLabel("Borrar Clase").title).toBe("Borrar");
    expect(document.querySelector('[aria-label="Borrar Nord"]')).toBeNull();
    expect(byLabel("Editar Nord").textContent).toBe("Editar");
    expect([...document.querySelectorAll(".color-rows-group")].map((group) => group.id)).toEqual([
      "palette-editor",
      "palette-acentos",
      "palette-títulos",
      "palette-checks-y-píldoras",
    ]);
    expect(document.querySelectorAll('.color-rows input[type="color"]')).toHaveLength(colorKeys.length);
    expect(byLabel<HTMLInputElement>("Color de menú de clic derecho").value).toBe(nord.colors.contextMenu);
    expect(byLabel("Vista previa").contains(preview())).toBe(true);
    expect(status()).toBe("Skin: Nord");
  });

  it("moves the focus into the dialog and gives it back when it closes", () => {
    const trigger = document.createElement("button");
    document.body.append(trigger);
    trigger.focus();
    open();
    expect(modal().contains(document.activeElement)).toBe(true);
    view!.unmount();
    view = undefined;
    expect(document.activeElement).toBe(trigger);
    trigger.remove();
  });

  it.each([
    ["the skin the settings name", { skin: "Gruvbox", colors: darkPalette }, "Gruvbox"],
    ["the skin with the same colours when the name is gone", { skin: "Borrado", colors: nord.colors }, "Nord"],
    ["none for colours of no skin", { skin: null, colors: { ...darkPalette, accent: "#123456" } }, null],
  ])("marks %s", (_, changes, chosen) => {
    open(changes);
    const pressed = [...document.querySelectorAll('.skin-card-view[aria-pressed="true"]')].map((b) =>
      b.getAttribute("title"),
    );
    expect(pressed).toEqual(chosen === null ? [] : [`Ver «${chosen}»`]);
    expect(status()).toBe(chosen === null ? "Personalizado" : `Skin: ${chosen}`);
  });

  it("previews a viewed skin on the picture only, keeping the type settings being edited", () => {
    open();
    changeValue(byLabel<HTMLSelectElement>("Fuente del editor"), "Monaco");
    viewSkin("Nord");
    expect(previewVariable("--bg")).toBe(nord.colors.background);
    expect(previewVariable("--editor-font")).toContain('"Monaco"');
    expect(document.documentElement.style.getPropertyValue("--bg")).toBe("");
    expect(status()).toBe("Viendo: Nord");
    expect(onApply).not.toHaveBeenCalled();
  });

  it("takes a user's skin's own type settings when viewing it", () => {
    open({}, [clase]);
    viewSkin("Clase");
    expect(byLabel<HTMLSelectElement>("Fuente del editor").value).toBe("Consolas");
    expect(byLabel<HTMLInputElement>("Tamaño del texto").value).toBe("20");
    expect(previewVariable("--heading-1-scale")).toBe("1.5");
    expect(previewVariable("--accent")).toBe("#aa0000");
  });

  it("marks changes as unsaved over the skin viewed, and applies them as an own combination", () => {
    open();
    viewSkin("Nord");
    setColour("acento", "#ABCDEF");
    expect(status()).toBe("Cambios sin guardar sobre «Nord»");
    expect(byLabel<HTMLInputElement>("Color de acento").value).toBe("#abcdef");
    expect(previewVariable("--accent")).toBe("#abcdef");
    click(footerButton("Aplicar"));
    expect(onApply).toHaveBeenCalledTimes(1);
    const [applied, close] = lastApplied();
    expect(close).toBe(true);
    expect(applied).toMatchObject({ skin: null, colors: { ...nord.colors, accent: "#abcdef" } });
  });

  it("applies a skin right after viewing it under the skin's name", () => {
    open({ fontSize: 19 });
    viewSkin("Tokyo Night");
    click(footerButton("Aplicar"));
    expect(lastApplied()).toEqual([
      {
        ...loadAppearance(),
        fontSize: 19,
        colors: builtInSkins.find((s) => s.name === "Tokyo Night")!.colors,
        skin: "Tokyo Night",
      },
      true,
    ]);
  });

  it("changes the type settings, each heading size on its own, and resets them to the defaults", () => {
    open({ font: "Monaco", fontSize: 18 });
    changeValue(byLabel<HTMLInputElement>("Interlineado"), "1.85");
    changeValue(byLabel<HTMLInputElement>("Tamaño del título ###"), "160");
    expect(document.querySelector(".type-settings")!.textContent).toContain("1.85");
    expect(document.querySelector(".type-settings")!.textContent).toContain("160 %");
    expect(previewVariable("--heading-3-scale")).toBe("1.6");
    expect(previewVariable("--editor-line-height")).toBe("1.85");
    expect(status()).toBe("Cambios sin guardar sobre «Corvela»");
    click(document.querySelector(".type-settings-reset")!);
    click(footerButton("Aplicar"));
    expect(lastApplied()[0]).toMatchObject({
      font: "Menlo",
      fontSize: 15,
      lineHeight: 1.7,
      headingScales: [100, 100, 100, 100, 100],
      skin: null,
    });
  });

  it.each([
    ["Cancelar", () => click(footerButton("Cancelar"))],
    ["×", () => click(byLabel("Cerrar"))],
    ["Escape", () => key(document.body, "Escape")],
    ["a press on the overlay", () => press(document.querySelector(".styles-overlay")!)],
  ])("drops its edits on %s", (_, close) => {
    open();
    setColour("texto", "#000000");
    close();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onApply).not.toHaveBeenCalled();
  });

  it("stays open on a press inside the dialog", () => {
    open();
    press(document.querySelector(".styles-modal-header")!);
    expect(onClose).not.toHaveBeenCalled();
  });

  it("catches Escape before any other handler: first the naming dialog, then itself", () => {
    const elsewhere = vi.fn();
    window.addEventListener("keydown", elsewhere);
    open();
    click(footerButton("Guardar como skin…"));
    expect(namingField()).not.toBeNull();
    key(document.body, "Escape");
    expect(namingField()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    key(document.body, "Escape");
    expect(onClose).toHaveBeenCalledTimes(1);
    window.removeEventListener("keydown", elsewhere);
    expect(elsewhere).not.toHaveBeenCalled();
  });

  describe("saving as a skin", () => {
    it("proposes a name of the user's own for a changed built-in skin and applies it once saved", () => {
      open();
      viewSkin("Nord");
      setColour("acento", "#123456");
      click(footerButton("Guardar como skin…"));
      expect(namingField()!.value).toBe("Nord (mío)");
      expect(document.activeElement).toBe(namingField());
      expect(document.querySelector(".skin-naming p")!.textContent).toBe(
        "Tu versión de «Nord» se guarda con otro nombre; el original queda igual.",
      );
      act(() => namingField()!.form!.requestSubmit());
      expect(namingField()).toBeNull();
      expect(loadUserSkins().map((skin) => [skin.name, skin.colors.accent])).toEqual([["Nord (mío)", "#123456"]]);
      expect(lastApplied()).toEqual([
        expect.objectContaining({ skin: "Nord (mío)", colors: { ...nord.colors, accent: "#123456" } }),
        false,
      ]);
      expect(status()).toBe("Guardado y aplicado: Nord (mío)");
      expect(document.querySelector('[title="Ver «Nord (mío)»"]')!.getAttribute("aria-pressed")).toBe("true");
      expect(onClose).not.toHaveBeenCalled();
    });

    it("proposes Mi skin without a skin to start from", () => {
      open({ skin: null, colors: { ...darkPalette, accent: "#123456" } });
      click(footerButton("Guardar como skin…"));
      expect(namingField()!.value).toBe("Mi skin");
      expect(document.querySelector(".skin-naming p")!.textContent).toBe(
        "Poné un nombre para encontrarlo en la lista.",
      );
    });

    it("replaces the user's skin under its own name after a change, and refuses the name without one", () => {
      open({}, [clase, { ...clase, name: "Otra" }]);
      viewSkin("Clase");
      click(footerButton("Guardar como skin…"));
      expect(namingField()!.value).toBe("Clase");
      click(document.querySelector('.skin-naming button[type="submit"]')!);
      const error = document.querySelector('.skin-naming [role="alert"]')!;
      expect(error.textContent).toBe("Ya tenés un skin con ese nombre. Elegí otro.");
      changeValue(namingField()!, "Clase ");
      expect(document.querySelector('.skin-naming [role="alert"]')).toBeNull();
      click(document.querySelector(".skin-naming-actions button")!);
      setColour("fondo", "#222222");
      click(footerButton("Guardar como skin…"));
      expect(document.querySelector(".skin-naming p")!.textContent).toBe(
        "Poné un nombre nuevo para guardarlo aparte, o dejá el mismo para reemplazarlo.",
      );
      click(document.querySelector('.skin-naming button[type="submit"]')!);
      expect(loadUserSkins().map((skin) => [skin.name, skin.colors.background])).toEqual([
        ["Clase", "#222222"],
        ["Otra", lightPalette.background],
      ]);
      expect(status()).toBe("Guardado y aplicado: Clase");
    });

    it("shows a refusal of the storage under the field and keeps the dialog open", () => {
      open();
      click(footerButton("Guardar como skin…"));
      vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
        throw new DOMException("full", "QuotaExceededError");
      });
      click(document.querySelector('.skin-naming button[type="submit"]')!);
      expect(document.querySelector('.skin-naming [role="alert"]')!.textContent).toBe(
        "No se pudo guardar: el almacenamiento de esta computadora está lleno.",
      );
      expect(onApply).not.toHaveBeenCalled();
    });

    it("closes the naming dialog only on a press on its own overlay", () => {
      open();
      click(footerButton("Guardar como skin…"));
      press(document.querySelector(".skin-naming")!);
      expect(namingField()).not.toBeNull();
      press(document.querySelector(".skin-naming-overlay")!);
      expect(namingField()).toBeNull();
      expect(onClose).not.toHaveBeenCalled();
    });
  });

  it("edits a skin: views it, names it as the base and takes the focus to the type settings", () => {
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (step: FrameRequestCallback) => frames.push(step));
    open({}, [clase]);
    click(byLabel("Editar Clase"));
    expect(status()).toBe("Editando: Clase. Al guardar te pedimos un nombre nuevo.");
    expect(previewVariable("--accent")).toBe("#aa0000");
    act(() => frames.forEach((step) => step(0)));
    expect(document.activeElement).toBe(byLabel("Fuente del editor"));
    click(footerButton("Guardar como skin…"));
    click(document.querySelector('.skin-naming button[type="submit"]')!);
    expect(status()).toBe("Guardado y aplicado: Clase");
    expect(loadUserSkins()).toHaveLength(1);
  });

  describe("deleting a skin", () => {
    it("asks first and keeps the skin when the answer is no", async () => {
      const confirm = vi.fn(() => false);
      vi.stubGlobal("confirm", confirm);
      open({}, [clase]);
      click(byLabel("Borrar Clase"));
      await settle();
      expect(confirm).toHaveBeenCalledWith("¿Borrar el skin «Clase»? Los demás quedan igual.");
      expect(document.querySelector('[title="Ver «Clase»"]')).not.toBeNull();
    });

    it("deletes on yes, also when the answer comes as a promise, and clears the choice", async () => {
      vi.stubGlobal("confirm", () => Promise.resolve(true));
      open({ skin: "Clase", colors: clase.colors }, [clase, { ...clase, name: "Otra" }]);
      click(byLabel("Borrar Clase"));
      await settle();
      expect(document.querySelector('[title="Ver «Clase»"]')).toBeNull();
      expect(loadUserSkins().map((skin) => skin.name)).toEqual(["Otra"]);
      expect(status()).toBe("Borrado: Clase");
      expect(document.querySelectorAll('.skin-card-view[aria-pressed="true"]')).toHaveLength(0);
    });

    it("shows a refusal of the storage in the status line and keeps the skin", async () => {
      vi.stubGlobal("confirm", () => true);
      open({}, [clase]);
      vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
        throw new DOMException("blocked", "SecurityError");
      });
      click(byLabel("Borrar Clase"));
      await settle();
      expect(status()).toBe("No se pudo borrar: el almacenamiento de esta computadora no responde.");
      expect(JSON.parse(localStorage.getItem(userSkinsStorageKey)!)).toHaveLength(1);
    });
  });

  it("draws the preview's headings in their size, indented in base characters", () => {
    open({ headingScales: [100, 100, 150, 80, 200] });
    const heading = (level: number) => document.querySelector<HTMLElement>(`.skin-preview-heading-${level}`)!;
    expect([heading(3).style.fontSize, heading(3).style.paddingLeft]).toEqual(["1.5em", `${4 / 1.5}ch`]);
    expect([heading(4).style.fontSize, heading(4).style.paddingLeft]).toEqual(["0.8em", `${6 / 0.8}ch`]);
    expect(heading(1).style.paddingLeft).toBe("0ch");
    expect(preview().textContent).toContain("Plan de la semana");
    expect(preview().textContent).toContain("Copiar · Cortar · Pegar");
  });
});
