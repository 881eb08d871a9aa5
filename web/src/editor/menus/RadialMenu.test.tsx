// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { RadialMenuItem } from "./actionMenuItem";
import { RadialMenu, type RadialMenuProps } from "./RadialMenu";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.replaceChildren();
});

function render(props: Partial<RadialMenuProps> = {}) {
  const log: string[] = [];
  const items: RadialMenuItem[] = [
    { key: "a", label: "Nueva nota", onClick: () => void log.push("a") },
    { key: "b", label: "Dictar", disabled: true, onClick: () => void log.push("b") },
    { key: "c", label: "Buscar", onClick: () => void log.push("c") },
    { key: "d", label: "Tema", onClick: () => void log.push("d") },
  ];
  const element = document.createElement("div");
  document.body.append(element);
  root = createRoot(element);
  act(() =>
    root!.render(<RadialMenu open x={1195} y={795} items={items} onClose={() => void log.push("close")} {...props} />),
  );
  return log;
}

const sector = (label: string) => document.querySelector(`[role="menuitem"][aria-label="${label}"]`)!;
const click = (element: Element) => act(() => void element.dispatchEvent(new MouseEvent("click", { bubbles: true })));

describe("the radial menu", () => {
  it("draws nothing while closed", () => {
    render({ open: false });
    expect(document.querySelector(".radial-overlay")).toBeNull();
  });

  it("stands 8 pixels inside the window near its bottom right corner, with one sector per item", () => {
    render();
    const menu = document.querySelector<SVGElement>(".radial-menu")!;
    expect([menu.style.left, menu.style.top]).toEqual([
      `${window.innerWidth - 288}px`,
      `${window.innerHeight - 288}px`,
    ]);
    expect([...document.querySelectorAll(".radial-sector text")].map((text) => text.textContent)).toEqual([
      "Nueva nota",
      "Dictar",
      "Buscar",
      "Tema",
    ]);
  });

  it("closes before it calls the chosen item; a disabled sector does neither", () => {
    const log = render();
    click(sector("Dictar"));
    expect(log).toEqual([]);
    expect(sector("Dictar").classList.contains("disabled")).toBe(true);
    click(sector("Buscar"));
    expect(log).toEqual(["close", "c"]);
  });

  it("closes from its centre, on Escape, on a press outside it and on a right-click without the page's menu", () => {
    const log = render();
    click(sector("Cerrar"));
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    const overlay = document.querySelector(".radial-overlay")!;
    act(() => void overlay.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    act(() => void overlay.dispatchEvent(menu));
    expect(menu.defaultPrevented).toBe(true);
    expect(log).toEqual(["close", "close", "close", "close"]);
  });

  it("does not close on a press inside the ring", () => {
    const onClose = vi.fn();
    render({ onClose });
    act(() => void sector("Tema").dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    expect(onClose).not.toHaveBeenCalled();
  });
});
