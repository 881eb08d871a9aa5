import { describe, expect, it } from "vitest";
import { collectionCountText, foldForSearch, searchCollection } from "./collectionSearch";
import { link, note } from "./testing/collectionFixtures";

describe("foldForSearch", () => {
  it.each([
    ["Educación Física", "educacion fisica"],
    ["ÁRBOL Ñandú", "arbol nandu"],
    ["über", "uber"],
    ["sin cambios", "sin cambios"],
  ])("folds %j to %j", (text, folded) => {
    expect(foldForSearch(text)).toBe(folded);
  });
});

describe("searchCollection", () => {
  const items = [
    note("n1", { content: "Reunión con Matemática", tags: ["Planificación"] }),
    link("l1", "https://ejemplo.org/Guia", { content: "Guía", summary: "Fracciones para sexto" }),
    note("n2", { content: null }),
  ];
  const ids = (search: string) => searchCollection(items, search).map((item) => item.id);

  it.each([
    ["reunion", ["n1"]],
    ["  MATEMATICA ", ["n1"]],
    ["planificacion", ["n1"]],
    ["ejemplo.org/guia", ["l1"]],
    ["fracciones", ["l1"]],
    ["gui", ["l1"]],
    ["nada de esto", []],
  ])("a search for %j finds %j", (search, expected) => {
    expect(ids(search)).toEqual(expected);
  });

  it("shows every item for an empty or blank search", () => {
    expect(ids("")).toEqual(["n1", "l1", "n2"]);
    expect(ids("   ")).toEqual(["n1", "l1", "n2"]);
  });
});

describe("collectionCountText", () => {
  it.each([
    [0, "0 elementos"],
    [1, "1 elemento"],
    [2, "2 elementos"],
    [125, "125 elementos"],
  ])("counts %i as %j", (count, text) => {
    expect(collectionCountText(count)).toBe(text);
  });
});
