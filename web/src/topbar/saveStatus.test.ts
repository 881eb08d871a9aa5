import { describe, expect, it } from "vitest";
import { saveStatus } from "./saveStatus";

describe("saveStatus", () => {
  const tab = { id: "t", title: "x", dirty: false };
  it.each([
    ["no tab", undefined, null, undefined],
    ["a failed dirty tab", { ...tab, path: "/n/a.md", content: "x", dirty: true, failed: true }, "/n", "failed"],
    ["a dirty saved note", { ...tab, path: "/n/a.md", content: "x", dirty: true }, "/n", "saving"],
    ["a clean saved note", { ...tab, path: "/n/a.md", content: "x" }, "/n", "saved"],
    ["a new note with text and a notes folder", { ...tab, path: null, content: "x" }, "/n", "saving"],
    ["a new note with text and a folder", { ...tab, path: null, content: "x", folder: "/f" }, null, "saving"],
    ["a new note with text and nowhere to go", { ...tab, path: null, content: "x" }, null, "waiting"],
    ["an empty new note", { ...tab, path: null, content: "" }, "/n", undefined],
  ] as const)("of %s is %j", (_, given, vault, status) => {
    expect(saveStatus(given, vault)).toBe(status);
  });
});
