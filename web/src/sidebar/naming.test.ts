import { describe, expect, it } from "vitest";
import { nameRuleSentence, relinkedSentence, typedNameOutcome } from "./naming";

describe("a typed name", () => {
  it.each([
    // typed, current name, folder?, outcome
    ["Tarea", "Sin título.md", false, { kind: "rename", name: "Tarea.md" }],
    ["  Tarea  ", "Sin título.md", false, { kind: "rename", name: "Tarea.md" }],
    ["Tarea.txt", "Sin título.md", false, { kind: "rename", name: "Tarea.txt" }],
    ["Plan2", "Plan.MD", false, { kind: "rename", name: "Plan2.MD" }],
    ["Resumen", "Viejo.markdown", false, { kind: "rename", name: "Resumen.markdown" }],
    ["v1.2", "Notas.md", false, { kind: "rename", name: "v1.2.md" }],
    ["Clases", "Sin título", true, { kind: "rename", name: "Clases" }],
    ["Clases.md", "Sin título", true, { kind: "rename", name: "Clases.md" }],
    ["   ", "Plan.md", false, { kind: "keep" }],
    [".oculto", "Sin título.md", false, { kind: "refused" }],
    ["a:b", "Sin título.md", false, { kind: "refused" }],
    ["a/b", "Sin título", true, { kind: "refused" }],
    ['di "hola"', "Plan.md", false, { kind: "refused" }],
    ["tab\there", "Plan.md", false, { kind: "refused" }],
  ])("%j for %j gives %j", (typed, current, isDir, outcome) => {
    expect(typedNameOutcome(typed, current, isDir)).toEqual(outcome);
  });

  it("is refused with the sentence listing the marks", () => {
    expect(nameRuleSentence).toBe('El nombre no puede empezar con punto ni llevar / \\ : * ? " < > |');
  });
});

describe("the relinked notice", () => {
  it.each([
    [0, null],
    [1, "Actualicé los enlaces de 1 nota."],
    [3, "Actualicé los enlaces de 3 notas."],
  ])("for %d notes is %j", (count, sentence) => {
    expect(relinkedSentence(count)).toBe(sentence);
  });
});
