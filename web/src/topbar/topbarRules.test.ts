import { describe, expect, it } from "vitest";
import { accountInitial, accountLabel, accountMenuLine } from "./accountLabels";
import { sidebarShortcutLabel, type PlatformHint } from "./sidebarShortcutLabel";
import { pressDragsWindow } from "./windowDrag";
import { windowIdentity } from "./windowIdentity";

describe("account labels", () => {
  it.each<[string, string | null, string | null, string, string]>([
    ["a name", "beatriz Suárez", "bea@escuela.edu", "B", "beatriz Suárez"],
    ["no name: the e-mail", null, "ana@escuela.edu", "A", "ana@escuela.edu"],
    ["a blank name: the e-mail", "  ", "ana@escuela.edu", "A", "ana@escuela.edu"],
    ["a name with an accented first letter", "íñigo", null, "Í", "íñigo"],
    ["a first character outside the BMP", "𝒜na", null, "𝒜", "𝒜na"],
    ["neither", null, null, "?", ""],
  ])("%s", (_, name, email, initial, label) => {
    expect(accountInitial({ name, email })).toBe(initial);
    expect(accountLabel({ name, email })).toBe(label);
  });

  it.each<[string | null, string | null, string]>([
    ["ana@escuela.edu", "Escuela 12", "ana@escuela.edu · Escuela 12"],
    ["ana@escuela.edu", null, "ana@escuela.edu"],
    ["ana@escuela.edu", "", "ana@escuela.edu"],
  ])("menu line of %s at %s", (email, institutionName, line) => {
    expect(accountMenuLine({ email, institutionName })).toBe(line);
  });
});

describe("sidebarShortcutLabel", () => {
  it.each<[PlatformHint, string]>([
    [{ platform: "MacIntel", userAgent: "Mozilla/5.0 (X11; Linux x86_64)" }, "⌘\\"],
    [{ platform: "Linux x86_64", userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)" }, "Ctrl+\\"],
    [{ platform: "", userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)" }, "⌘\\"],
    [{ userAgent: "Mozilla/5.0 (X11; Linux x86_64)" }, "Ctrl+\\"],
    [{ platform: "Win32" }, "Ctrl+\\"],
    [{}, "Ctrl+\\"],
  ])("%j gives %s", (hint, label) => {
    expect(sidebarShortcutLabel(hint)).toBe(label);
  });
});

describe("windowIdentity", () => {
  it.each([
    [null, { folder: false, text: "Corvela Tessaro", tooltip: "Corvela Tessaro" }],
    ["/home/ana/Clases/Historia", { folder: true, text: "Historia", tooltip: "/home/ana/Clases/Historia" }],
  ])("of %s", (folder, identity) => {
    expect(windowIdentity(folder)).toEqual(identity);
  });
});

describe("pressDragsWindow", () => {
  function inRow(html: string): Element {
    const row = document.createElement("div");
    row.innerHTML = html;
    return row.querySelector("[data-press]") ?? row;
  }

  it.each<[string, string, number, boolean]>([
    ["the row itself", "", 0, true],
    ["the identity text", '<div><span data-press>Corvela</span></div>', 0, true],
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
