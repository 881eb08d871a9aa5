import { describe, expect, it } from "vitest";
import { contentFingerprint } from "./noteTabs";
import { decideSave, isOutsideVersion } from "./saveDecision";

describe("decideSave", () => {
  it.each([
    ["a clean note", { path: "/n/a.md", dirty: false }, "hola", false, { kind: "settled", path: "/n/a.md" }],
    ["a dirty note", { path: "/n/a.md", dirty: true }, "hola", false, { kind: "overwrite", path: "/n/a.md" }],
    ["a dirty note emptied", { path: "/n/a.md", dirty: true }, "", false, { kind: "overwrite", path: "/n/a.md" }],
    ["a new document with text", { path: null, dirty: true }, "hola", false, { kind: "newNote" }],
    ["a new empty document", { path: null, dirty: false }, "", false, { kind: "nothing" }],
    ["a new empty document to create", { path: null, dirty: false }, "", true, { kind: "newNote" }],
  ] as const)("%s: %j", (_, tab, text, create, action) => {
    expect(decideSave(tab, text, create)).toEqual(action);
  });
});

describe("isOutsideVersion", () => {
  const seen = contentFingerprint("antes");
  it.each([
    ["a missing file", null, "nuevo", seen, false],
    ["a file that already holds the text", "nuevo", "nuevo", seen, false],
    ["a file holding the version the document read", "antes", "nuevo", seen, false],
    ["a file changed since the document read it", "de afuera", "nuevo", seen, true],
    ["any other text when the document never read the file", "antes", "nuevo", undefined, true],
  ])("%s: %s", (_, fileText, text, disk, outside) => {
    expect(isOutsideVersion(fileText, text, disk)).toBe(outside);
  });
});
