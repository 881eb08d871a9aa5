import { describe, expect, it } from "vitest";
import { EditorStateCache } from "./editorStateCache";

describe("EditorStateCache", () => {
  it("drops the least recently left states whose notes are gone until 30 remain, never a held one", () => {
    const cache = new EditorStateCache(3);
    const fake = (n: number) => ({ n }) as unknown as Parameters<EditorStateCache["remember"]>[1];
    for (const id of ["a", "b", "c"]) cache.remember(id, fake(1), new Set(["a", "b", "c", "d"]));
    cache.remember("d", fake(1), new Set(["a", "c", "d"]));
    expect(cache.ids()).toEqual(["a", "c", "d"]);
    cache.remember("a", fake(2), new Set(["a", "c", "d", "e"]));
    cache.remember("e", fake(1), new Set(["a", "c", "d", "e"]));
    expect(cache.ids()).toEqual(["c", "d", "a", "e"]);
  });
});
