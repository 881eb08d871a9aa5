// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { pressDragsWindow } from "./windowDrag";

describe("pressDragsWindow", () => {
  function inRow(html: string): Element {
    const row = document.createElement("div");
    row.innerHTML = html;
    return row.querySelector("[data-press]") ?? row;
  }

  it.each<[string, string, number, boolean]>([
    ["the row itself", "", 0, true],
    ["the identity text", "<div><span data-press>Corvela</span></div>", 0, true],
    ["the secondary button", "", 2, false],
    ["a button", "<button data-press></button>", 0, false],
    ["an icon inside a button", "<button><svg data-press></svg></button>", 0, false],
    ["an input", "<input data-press>", 0, false],
    ["a selection list", "<select data-press></select>", 0, false],
    ["a text area", "<textarea data-press></textarea>", 0, false],
    ["a link", '<a href="#" data-press>x</a>', 0, false],
    ["an element with the button role", '<div role="button" data-press></div>', 0, false],
    ["anything inside the controls", '<div class="topbar-controls"><span data-press>x</span></div>', 0, false],
  ])("on %s", (_, html, button, drags) => {
    expect(pressDragsWindow(inRow(html), button)).toBe(drags);
  });
});
