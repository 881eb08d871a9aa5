import { describe, expect, it } from "vitest";
import { accountInitial, accountLabel, accountMenuLine } from "./accountLabels";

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
