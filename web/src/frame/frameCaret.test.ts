import { afterEach, describe, expect, it } from "vitest";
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
    ["a text box", () => Object.assign(document.createElement("input"), { value: "fracciones" })],
    ["a text area", () => Object.assign(document.createElement("textarea"), { value: "línea uno\nlínea dos" })],
  ])("focuses %s again with its selection, and no listener of the page hears it", (_what, make) => {
    const field = make();
    document.body.append(field);
    field.focus();
    field.setSelectionRange(2, 5, "backward");
    const heard: string[] = [];
    listenEverywhere(heard);
    let blurred = 0;
    field.addEventListener("blur", () => blurred++);

    showFieldCaret();

    expect(document.activeElement).toBe(field);
    expect([field.selectionStart, field.selectionEnd, field.selectionDirection]).toEqual([2, 5, "backward"]);
    expect(heard).toEqual([]);
    expect(blurred).toBe(0);
    // The page hears focus events again afterwards.
    field.blur();
    expect(heard).toContain("document blur");
  });
});
