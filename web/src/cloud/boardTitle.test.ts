import { describe, expect, it } from "vitest";
import { boardNoteTitle } from "./boardTitle";

describe("boardNoteTitle", () => {
  const long = "Una primera línea bastante larga que sigue y sigue más allá de los ochenta caracteres del título";

  it.each<[string, string, string | undefined, string]>([
    ["a given title, trimmed", "# Otro", "  Mi título  ", "Mi título"],
    ["a given title at any length", "x", long, long],
    ["a blank given title falls back to the note", "# Hola\ntexto", "   ", "Hola"],
    ["the first heading's word", "# Hola\ntexto", undefined, "Hola"],
    ["the first line that is not blank", "\n  \n  segunda línea\ntercera", undefined, "segunda línea"],
    ["a pill header's title", ":::pill [ ] Compras\r\n  leche", undefined, "Compras"],
    ["a pill header's title at any length", `:::pill [x] ${long}`, undefined, long],
    ["a pill header without a title reads as a line", ":::pill [x]  ", undefined, ":::pill [x]"],
    ["marks removed anywhere", "**Semana** `3` _de_ ~~repaso~~ > ya", undefined, "Semana 3 de repaso  ya"],
    ["hyphens removed inside words", "Clases 3-4 de marzo-abril", undefined, "Clases 34 de marzoabril"],
    ["a task line", "- [ ] tarea", undefined, "[ ] tarea"],
    ["a mark run without a blank after it", "#sin espacio", undefined, "sin espacio"],
    ["a line of marks only", "### \n", undefined, "Nota del editor"],
    ["an empty note", " \n ", undefined, "Nota del editor"],
    ["a long first line, cut to 80 units", `## ${long}`, undefined, long.slice(0, 80)],
  ])("takes %s", (_case, note, title, expected) => {
    expect(boardNoteTitle(note, title)).toBe(expected);
  });

  it("does not cut a character made of two units in half", () => {
    const title = boardNoteTitle(`${"a".repeat(79)}😀 más`);
    expect(title).toBe("a".repeat(79));
  });
});
