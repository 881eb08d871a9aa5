import { describe, expect, it } from "vitest";
import {
  HeldElsewhereError,
  contentFingerprint,
  displayTitle,
  hasUnsavedContent,
  keptTabs,
  newTabId,
  sanitizeNoteName,
  type NoteTab,
} from "./noteTabs";

describe("contentFingerprint", () => {
  it.each([
    ["", "0:811c9dc5"],
    ["abc", "3:1a47e90b"],
    ["ñ", "1:740b78dc"],
  ])("of %j is %j", (text, fingerprint) => {
    expect(contentFingerprint(text)).toBe(fingerprint);
  });

  it("keeps the fingerprint of a long text, as stored with its levels", () => {
    expect(contentFingerprint("## Clase\n- [ ] tarea ñ 😀\n".repeat(400))).toBe("10400:eb801c5");
  });

  it("gives a text right after another of the same length its own fingerprint", () => {
    const first = contentFingerprint("x".repeat(1000));
    const other = contentFingerprint(`${"x".repeat(999)}y`);
    expect(other).not.toBe(first);
    expect(contentFingerprint("x".repeat(1000))).toBe(first);
  });

  it("hashes both code units of a character outside the Basic Multilingual Plane", () => {
    const emoji = contentFingerprint("😀");
    expect(emoji.startsWith("2:")).toBe(true);
    expect(emoji).not.toBe(contentFingerprint("\uD83D"));
    expect(emoji).not.toBe(contentFingerprint("\uDE00"));
  });

  it("writes the hash without leading zeros", () => {
    // The hash of each of these texts has fewer than eight hexadecimal digits.
    const texts = Array.from({ length: 4000 }, (_, i) => `n${i}`);
    const short = texts.map(contentFingerprint).find((f) => f.split(":")[1]!.length < 8);
    expect(short).toMatch(/^\d+:[1-9a-f][0-9a-f]{0,6}$/);
  });
});

describe("titles and names", () => {
  it.each([
    ["Clase 1.md", "Clase 1"],
    ["Plan.MARKDOWN", "Plan"],
    [".md", "Sin título"],
    ["", "Sin título"],
    ["a.pdf", "a.pdf"],
  ])("displayTitle of %j is %j", (title, shown) => {
    expect(displayTitle({ title })).toBe(shown);
  });

  it.each([
    ["a/b:c", "a-b-c"],
    ['x*?"<>|\\y', "x-------y"],
    ["  ..oculta.md", "oculta"],
    ["línea\u0001rota", "línea-rota"],
    ["...", "Sin título"],
    ["Plan.txt", "Plan"],
  ])("sanitizeNoteName of %j is %j", (title, stem) => {
    expect(sanitizeNoteName(title)).toBe(stem);
  });
});

describe("which documents stay", () => {
  const tab = (id: string, extra: Partial<NoteTab>): NoteTab => ({
    id,
    path: `/n/${id}.md`,
    title: id,
    content: "",
    dirty: false,
    ...extra,
  });
  const tabs = [
    tab("clean", {}),
    tab("dirty", { dirty: true }),
    tab("new", { path: null, content: "texto" }),
    tab("empty", { path: null }),
    tab("active", {}),
  ];

  it("keeps the active one and the unsaved ones, in order", () => {
    expect(keptTabs(tabs, "active").map((t) => t.id)).toEqual(["dirty", "new", "active"]);
    expect(tabs.map(hasUnsavedContent)).toEqual([false, true, true, false, false]);
  });

  it("makes distinct ids", () => {
    expect(newTabId()).not.toBe(newTabId());
  });
});

describe("HeldElsewhereError", () => {
  it.each([
    [
      "/n/Plan.md",
      "move",
      "«Plan» está abierta en otra ventana de Corvela Tessaro, así que no se movió nada. Abrí otra nota en esa ventana o cerrala, y volvé a intentarlo.",
    ],
    [
      "C:\\n\\.md",
      "delete",
      "«Sin título» está abierta en otra ventana de Corvela Tessaro, así que no se borró nada. Abrí otra nota en esa ventana o cerrala, y volvé a intentarlo.",
    ],
  ] as const)("names %j for a %s", (path, action, message) => {
    const error = new HeldElsewhereError(path, action);
    expect(error).toBeInstanceOf(HeldElsewhereError);
    expect(error.message).toBe(message);
  });
});
