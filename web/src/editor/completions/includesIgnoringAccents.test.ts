import { describe, expect, it } from "vitest";
import { includesIgnoringAccents } from "./includesIgnoringAccents";

describe("searching without accents", () => {
  // [text, query, found]
  const cases: [string, string, boolean][] = [
    ["/Notas/Canción.md", "cancion", true],
    ["/Notas/cancion.md", "CANCIÓN", true],
    ["/Notas/Pingüino.md", "pinguino", true],
    ["/Notas/Año.md", "ano", true],
    ["/Notas/Plan.md", "plan b", false],
    ["/Notas/Plan.md", "", true],
  ];
  it.each(cases)("%j contains %j: %s", (text, query, expected) => {
    expect(includesIgnoringAccents(text, query)).toBe(expected);
  });
});
