import { describe, expect, it } from "vitest";
import { acceptsMirrorEntry } from "./copyPaths";

describe("names the copy takes", () => {
  // [name, taken]
  const names: [string, boolean][] = [
    ["Plan.md", true],
    ["Clase 1 (versión del 18-12-2026 10.42).md", true],
    ["Familia \u{1F468}\u200d\u{1F469}\u200d\u{1F467}.md", true], // the joiners of an emoji
    ["\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645.md", true], // a joiner that Persian writing needs
    ["del\u007f.md", true], // refused later, as a mirror path
    // Refused: controls, marks that reorder how the name shows, invisible spaces.
    ["Hoja:1.md", false],
    ["a\\b.md", false],
    ["tab\u0009.md", false],
    ["c1\u0085.md", false],
    ["\u202egpj.md", false],
    ["iso\u2067lado\u2069.md", false],
    ["es\u200bpacio.md", false],
    ["jun\u2060tos.md", false],
    ["\ufeffPlan.md", false],
  ];
  it.each(names)("%j → %s", (name, taken) => {
    expect(acceptsMirrorEntry(name, "file")).toBe(taken);
    expect(acceptsMirrorEntry(`Clases/${name.replace(/\.md$/, "")}/x.md`, "file")).toBe(taken);
  });
});
