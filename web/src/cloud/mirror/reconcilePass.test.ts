import { describe, expect, it } from "vitest";
import { mirrorNotices, otherNoteNotice } from "./mirrorNotices";
import { notesRoot, setUpMirror } from "./testing/mirrorHarness";

describe("a first pass", () => {
  it("copies each side's notes to the other and records them", async () => {
    const mirror = await setUpMirror({
      local: { "Plan.md": "plan", "Clases/Unidad 1.md": "u1", "Clases/Unidad 1_files/foto.png": "png" },
      cloud: { "Casa.md": "casa", "Viejo/Resumen.md": "r" },
    });
    await mirror.settle();
    expect(mirror.localContents()).toEqual({
      "Casa.md": "casa",
      "Clases/Unidad 1.md": "u1",
      "Clases/Unidad 1_files/foto.png": "png",
      "Plan.md": "plan",
      "Viejo/Resumen.md": "r",
    });
    expect(mirror.remote.contents()).toEqual({
      "Casa.md": "casa",
      Clases: "/",
      "Clases/Unidad 1.md": "u1",
      "Clases/Unidad 1_files": "/",
      "Clases/Unidad 1_files/foto.png": "png",
      "Plan.md": "plan",
      Viejo: "/",
      "Viejo/Resumen.md": "r",
    });
    const state = mirror.stored();
    expect(state.queue).toEqual([]);
    expect([...state.records.keys()].sort()).toEqual(Object.keys(mirror.remote.contents()).sort());
    expect(mirror.notices).toEqual([]);
  });

  it("sends nothing for notes that did not change since their record", async () => {
    const mirror = await setUpMirror({ local: { "a.md": "a", "b/c.md": "c" } });
    await mirror.settle();
    const before = mirror.remote.writes().length;
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.writes().length).toBe(before);
    expect(mirror.remote.calls.at(-1)?.op).toBe("list");
  });

  it("records equal content on both sides without a transfer, and keeps different ones apart", async () => {
    const mirror = await setUpMirror({ local: { "Igual.md": "mismo", "Plan.md": "de aquí" }, cloud: { "Igual.md": "mismo", "Plan.md": "de allá" } });
    await mirror.settle();
    expect(mirror.remote.writes()).toEqual([]);
    expect(mirror.notices).toEqual([otherNoteNotice("Plan.md")]);
    expect(mirror.stored().records.has("Igual.md")).toBe(true);
    expect(mirror.stored().distinct.get("Plan.md")).toBe(mirror.remote.entry("Plan.md")!.id);
    mirror.engine.requestSync();
    await mirror.settle();
    expect(mirror.remote.writes()).toEqual([]);
    expect(mirror.fs.text(`${notesRoot}/Plan.md`)).toBe("de aquí");
    expect(mirror.notices).toEqual([otherNoteNotice("Plan.md")]);
  });

  it("passes over a local name the cloud cannot take, says so once and mirrors the rest", async () => {
    const mirror = await setUpMirror({ local: { "del\u007f.md": "x", "Plan.md": "plan", "ok/a.md": "a" } });
    await mirror.settle();
    expect(mirror.remote.contents()).toEqual({ "Plan.md": "plan", ok: "/", "ok/a.md": "a" });
    expect(mirror.notices).toEqual([mirrorNotices.invalidName]);
    mirror.write("Plan.md", "plan 2");
    mirror.engine.changed("Plan.md");
    await mirror.settle();
    expect(mirror.remote.text("Plan.md")).toBe("plan 2");
    expect(mirror.notices).toEqual([mirrorNotices.invalidName]);
  });
});
