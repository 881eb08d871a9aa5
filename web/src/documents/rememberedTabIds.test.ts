import { describe, expect, it } from "vitest";
import { createEditorStore } from "./createEditorStore";
import { forgetRememberedTabIdsInside, remapRememberedTabIds, rememberTabId, rememberedTabId } from "./rememberedTabIds";

describe("remembered document ids", () => {
  it("keeps one id per path and one path per id, the 30 latest", () => {
    const docs = createEditorStore();
    for (let i = 0; i < 31; i++) rememberTabId(docs, `/n/${i}.md`, `t${i}`);
    expect(rememberedTabId(docs, "/n/0.md")).toBeUndefined();
    expect(rememberedTabId(docs, "/n/1.md")).toBe("t1");
    rememberTabId(docs, "/n/nueva.md", "t1");
    expect(rememberedTabId(docs, "/n/1.md")).toBeUndefined();
    rememberTabId(docs, "/n/nueva.md", "t2");
    expect([...docs.tabIdsByPath.values()].filter((id) => id === "t1")).toEqual([]);
    expect(docs.tabIdsByPath.size).toBe(29);
  });

  it("follows moves and forgets what was deleted", () => {
    const docs = createEditorStore();
    rememberTabId(docs, "/n/a/x.md", "x");
    rememberTabId(docs, "/n/b.md", "b");
    remapRememberedTabIds(docs, [{ from: "/n/a", to: "/n/z" }]);
    expect([...docs.tabIdsByPath]).toEqual([["/n/z/x.md", "x"], ["/n/b.md", "b"]]);
    forgetRememberedTabIdsInside(docs, "/n/z");
    expect([...docs.tabIdsByPath]).toEqual([["/n/b.md", "b"]]);
  });
});
