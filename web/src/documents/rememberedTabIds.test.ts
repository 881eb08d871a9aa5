import { describe, expect, it } from "vitest";
import { RememberedTabIds } from "./rememberedTabIds";

describe("remembered document ids", () => {
  it("keeps one id per path and one path per id, the 30 latest", () => {
    const ids = new RememberedTabIds();
    for (let i = 0; i < 31; i++) ids.remember(`/n/${i}.md`, `t${i}`);
    expect(ids.of("/n/0.md")).toBeUndefined();
    expect(ids.of("/n/1.md")).toBe("t1");
    ids.remember("/n/nueva.md", "t1");
    expect(ids.of("/n/1.md")).toBeUndefined();
    ids.remember("/n/nueva.md", "t2");
    expect([...ids.byPath.values()].filter((id) => id === "t1")).toEqual([]);
    expect(ids.byPath.size).toBe(29);
  });

  it("follows moves and forgets what was deleted", () => {
    const ids = new RememberedTabIds();
    ids.remember("/n/a/x.md", "x");
    ids.remember("/n/b.md", "b");
    ids.remap([{ from: "/n/a", to: "/n/z" }]);
    expect([...ids.byPath]).toEqual([
      ["/n/z/x.md", "x"],
      ["/n/b.md", "b"],
    ]);
    ids.forgetInside("/n/z");
    expect([...ids.byPath]).toEqual([["/n/b.md", "b"]]);
  });
});
