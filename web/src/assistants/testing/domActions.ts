// For tests: what a person does in a mounted view, each inside act.
import { act } from "react";
import { expect } from "vitest";

type Field = HTMLInputElement | HTMLTextAreaElement;

/** Types `value` into a field as React sees typing: the native setter, then an input event. */
export function type(field: Element | null | undefined, value: string): void {
  expect(field, "the field to type into").toBeTruthy();
  const element = field as Field;
  const prototype = element instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(element, value);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export function click(element: Element | null | undefined): void {
  expect(element, "the element to click").toBeTruthy();
  act(() => (element as HTMLElement).click());
}

export function doubleClick(element: Element | null | undefined): void {
  expect(element, "the element to double-click").toBeTruthy();
  act(() => {
    element!.dispatchEvent(new MouseEvent("dblclick", { bubbles: true }));
  });
}

/** A key pressed in `element` (or the document); answers whether the view let it through. */
export function press(element: Element | Document, key: string, init: KeyboardEventInit = {}): boolean {
  let allowed = true;
  act(() => {
    allowed = element.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }));
  });
  return allowed;
}

export function mouseDown(element: Element): void {
  act(() => {
    element.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
  });
}

/** The button whose text (or accessible label) is `label`. */
export function buttonNamed(root: ParentNode, label: string): HTMLButtonElement | undefined {
  return Array.from(root.querySelectorAll("button")).find(
    (button) => button.textContent === label || button.getAttribute("aria-label") === label,
  );
}

/** The element with the accessible label `label`. */
export function labelled<T extends Element = HTMLElement>(root: ParentNode, label: string): T | null {
  return root.querySelector<T & Element>(`[aria-label="${label}"]`);
}
