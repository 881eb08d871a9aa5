// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, describe, expect, it } from "vitest";
import { onPageEvent, pageEvent } from "../../events/pageEvents";
import type { ActionMenuItem } from "./actionMenuItem";
import { QuickActionMenu, type QuickActionMenuProps } from "./QuickActionMenu";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
afterEach(() => {
  act(() => root?.unmount());
  root = null;
  document.body.replaceChildren();
});

const item = (key: string, log: string[], extra: Partial<ActionMenuItem> = {}): ActionMenuItem => ({
  key,
  label: `Acción ${key}`,
  icon: key === "f" ? "font" : "check",
  description: `Hace ${key}`,
  onClick: () => void log.push(key),
  ...extra,
});

function render(props: Partial<QuickActionMenuProps> = {}) {
  const log: string[] = [];
  const element = document.createElement("div");
  document.body.append(element);
  root = createRoot(element);
  act(() =>
    root!.render(
      <QuickActionMenu
        open
        x={500}
        y={400}
        topItems={[item("a", log), item("b", log, { placeholder: true }), item("f", log)]}
        bottomItems={[item("c", log), item("d", log)]}
        onClose={() => void log.push("close")}
        {...props}
      />,
    ),
  );
  return log;
}

const button = (label: string) => document.querySelector<HTMLButtonElement>(`button[aria-label="${label}"]`)!;
const key = (name: string, init: KeyboardEventInit = {}) => {
  const event = new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true, ...init });
  act(() => void document.body.dispatchEvent(event));
  return event;
};

describe("the quick action menu", () => {
  it("draws nothing while closed", () => {
    render({ open: false });
    expect(document.querySelector(".quick-overlay")).toBeNull();
  });

  it("draws the rows in order, staggering the bottom row after the top one", () => {
    render();
    const rows = [...document.querySelectorAll(".quick-row")].map((row) =>
      [...row.querySelectorAll("button")].map((b) => b.getAttribute("aria-label") ?? b.textContent),
    );
    expect(rows).toEqual([
      ["Acción a", "Acción b", "Acción f"],
      ["Copiar", "Cortar", "Pegar"],
      ["Acción c", "Acción d"],
    ]);
    expect(document.querySelector(".quick-row-clipboard")!.getAttribute("aria-label")).toBe("Portapapeles");
    const delays = ["a", "b", "f", "c", "d"].map((k) => button(`Acción ${k}`).style.getPropertyValue("--quick-delay"));
    expect(delays).toEqual(["0ms", "14ms", "28ms", "42ms", "56ms"]);
    expect(button("Acción b").classList.contains("is-placeholder")).toBe(true);
    expect(button("Acción f").querySelector(".quick-action-font")!.textContent).toBe("Aa");
  });

  it("keeps the editor's focus on a press and closes before it calls the item", () => {
    const log = render();
    const press = new MouseEvent("mousedown", { bubbles: true, cancelable: true });
    act(() => void button("Acción c").dispatchEvent(press));
    expect(press.defaultPrevented).toBe(true);
    act(() => button("Acción c").click());
    expect(log).toEqual(["close", "c"]);
  });

  it("sends the clipboard commands to the editor and closes", () => {
    const log = render();
    const sent: unknown[] = [];
    const stop = onPageEvent(pageEvent.clipboard, (event) => void sent.push(event.detail));
    for (const label of ["Copiar", "Cortar", "Pegar"]) {
      act(() =>
        [...document.querySelectorAll<HTMLButtonElement>(".quick-clipboard")]
          .find((b) => b.textContent === label)!
          .click(),
      );
    }
    stop();
    expect(sent).toEqual(["copy", "cut", "paste"]);
    expect(log).toEqual(["close", "close", "close"]);
  });

  it("closes on a typed letter, Enter, Backspace or Delete, letting the key through; not on Shift or arrows", () => {
    const log = render();
    for (const name of ["Shift", "ArrowDown", "Tab"]) key(name);
    expect(log).toEqual([]);
    const letter = key("a");
    expect(letter.defaultPrevented).toBe(false);
    for (const name of ["Enter", "Backspace", "Delete", "Escape"]) key(name);
    expect(log).toEqual(["close", "close", "close", "close", "close"]);
  });

  it("closes when the window is resized, on a press outside and on a right-click without the page's menu", () => {
    const log = render();
    act(() => void window.dispatchEvent(new Event("resize")));
    const overlay = document.querySelector(".quick-overlay")!;
    act(() => void overlay.dispatchEvent(new MouseEvent("mousedown", { bubbles: true })));
    const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    act(() => void overlay.dispatchEvent(menu));
    expect(menu.defaultPrevented).toBe(true);
    expect(log).toEqual(["close", "close", "close"]);
  });

  it("shows an item's help while it is hovered, above a top item with room above it", () => {
    render();
    const target = button("Acción a");
    target.getBoundingClientRect = () => new DOMRect(480, 330, 42, 42);
    act(() => void target.dispatchEvent(new MouseEvent("mouseover", { bubbles: true })));
    const help = document.querySelector<HTMLElement>('[role="tooltip"]')!;
    expect([help.querySelector("strong")!.textContent, help.querySelector("span")!.textContent]).toEqual([
      "Acción a",
      "Hace a",
    ]);
    expect(help.classList.contains("is-above")).toBe(true);
    expect([help.style.left, help.style.top]).toEqual(["501px", "322px"]);
    act(() => void target.dispatchEvent(new MouseEvent("mouseout", { bubbles: true })));
    expect(document.querySelector('[role="tooltip"]')).toBeNull();
  });

  it("puts the close button at the pointer's height when the anchor was moved down", () => {
    render({ y: 10 });
    expect(document.querySelector<HTMLElement>(".quick-menu")!.style.top).toBe("76px");
    expect(button("Cerrar menú").style.top).toBe("-66px");
  });
});
