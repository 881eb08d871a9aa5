import { describe, expect, it } from "vitest";
import {
  compareNewestFirst,
  normalizeCollectionItem,
  sortNewestFirst,
  withItem,
  type CollectionItem,
} from "./collectionItem";
import { note } from "./testing/collectionFixtures";

describe("normalizeCollectionItem", () => {
  it.each<[string, unknown, string[]]>([
    ["a list", ["a", "b"], ["a", "b"]],
    ["an empty list", [], []],
    ["null", null, []],
    ["a text", "clase", []],
    ["an object", { 0: "a" }, []],
    ["nothing", undefined, []],
  ])("turns tags given as %s into a list", (_case, tags, expected) => {
    const row = { ...note("n1"), tags } as unknown as CollectionItem;
    expect(normalizeCollectionItem(row)).toEqual({ ...note("n1"), tags: expected });
  });
});

describe("compareNewestFirst", () => {
  it("orders newest first, an unreadable time as the oldest, equal times by id", () => {
    const items = [
      note("b", { created_at: "2024-01-01T00:00:00Z" }),
      note("x", { created_at: "no es fecha" }),
      note("c", { created_at: "2024-06-01T00:00:00Z" }),
      note("a", { created_at: "2024-01-01T00:00:00Z" }),
      note("w", { created_at: "" }),
    ];
    expect(sortNewestFirst(items).map((item) => item.id)).toEqual(["c", "a", "b", "w", "x"]);
  });

  it("treats a time given with an offset as the same moment", () => {
    const utc = note("a", { created_at: "2024-01-01T12:00:00Z" });
    const offset = note("b", { created_at: "2024-01-01T09:00:00-03:00" });
    expect(compareNewestFirst(utc, offset)).toBeLessThan(0);
    expect(compareNewestFirst(offset, utc)).toBeGreaterThan(0);
  });
});

describe("withItem", () => {
  it("puts the item in its place and drops an older copy with the same id", () => {
    const old = note("n1", { content: "antes", created_at: "2024-01-01T00:00:00Z" });
    const other = note("n2", { created_at: "2024-02-01T00:00:00Z" });
    const fresh = note("n1", { content: "después", created_at: "2024-03-01T00:00:00Z" });
    expect(withItem([other, old], fresh)).toEqual([fresh, other]);
  });
});
