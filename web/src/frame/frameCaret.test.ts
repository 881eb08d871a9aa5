// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { showFieldCaret } from "./frameCaret";

afterEach(() => document.body.replaceChildren());

function listenEverywhere(heard: string[]): void {
  const hear = (where: string) => (event: Event) => heard.push(`${where} ${event.type}`);
  for (const type of ["blur", "focus", "focusin", "focusout"]) {
    document.addEventListener(type, hear("document"), true);
    document.body.addEventListener(type, hear("body"));
  }
}

describe("showFieldCaret", () => {
  it.each([
    ["a text box", () => Object.assign(document.createElement("input"), { value: "fracciones" }), true],
    ["a text area", () => Object.assign(document.createElement("textarea"), { value: "línea uno\nlínea dos" }), true],
    [
      "an e-mail field, whose selection cannot be read",
      () => Object.assign(document.createElement("input"), { type: "email", value: "ana@escuela.example" }),
      false,
    ],
  ])("focuses %s again, its selection kept, and no listener of the page hears it", (_what, make, selectable) => {
    const field = make();
    document.body.append(field);
    field.focus();
    if (selectable) field.setSelectionRange(2, 5, "backward");
    const heard: string[] = [];
    listenEverywhere(heard);
    let blurred = 0;
    field.addEventListener("blur", () => blurred++);
    const focus = vi.spyOn(field, "focus");

    showFieldCaret();

    expect(document.activeElement).toBe(field);
    expect(focus).toHaveBeenCalledTimes(1);
    const selection = [field.selectionStart, field.selectionEnd, field.selectionDirection];
    expect(selection).toEqual(selectable ? [2, 5, "backward"] : [null, null, null]);
    expect(heard).toEqual([]);
    expect(blurred).toBe(0);
    // The page hears focus events again afterwards.
    focus.mockRestore();
    field.blur();
    expect(heard).toContain("document blur");
  });
});
