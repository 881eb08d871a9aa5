// For tests: the pointer and key events the appearance views react to, fired inside act.
import { act } from "react";

/** The pointer comes onto the element from outside it. */
export function pointerEnter(element: Element): void {
  act(() => {
    element.dispatchEvent(new MouseEvent("mouseover", { bubbles: true, relatedTarget: document.body }));
  });
}

/** The pointer goes from the element to `to` (the body by default). */
export function pointerLeave(element: Element, to: Element = document.body): void {
  act(() => {
    element.dispatchEvent(new MouseEvent("mouseout", { bubbles: true, relatedTarget: to }));
  });
}

export function pointerMove(element: Element, clientX: number): void {
  act(() => {
    element.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, clientX }));
  });
}

export function press(element: Element): void {
  act(() => {
    element.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
  });
}

export function click(element: Element, clientX = 0): void {
  act(() => {
    element.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true, clientX }));
  });
}

/** A key pressed on the element; answers whether its default action was stopped. */
export function key(element: Element, name: string): boolean {
  const event = new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true });
  act(() => {
    element.dispatchEvent(event);
  });
  return event.defaultPrevented;
}

/** Sets a form control's value the way typing or dragging does, so that React sees the change. */
export function changeValue(element: HTMLInputElement | HTMLSelectElement, value: string): void {
  const prototype = element instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  const setter = Object.getOwnPropertyDescriptor(prototype, "value")!.set!;
  act(() => {
    setter.call(element, value);
    element.dispatchEvent(new Event(element instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  });
}

/** Lays the element out as a box from `left`, `width` wide. */
export function layOut(element: Element, left: number, width: number): void {
  element.getBoundingClientRect = () => new DOMRect(left, 0, width, 20);
}
