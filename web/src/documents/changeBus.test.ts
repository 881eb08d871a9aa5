import { beforeEach, describe, expect, it, vi } from "vitest";

type Bus = typeof import("./changeBus");
let bus: Bus;

beforeEach(async () => {
  // The bus is page-wide state: each test gets a fresh one.
  vi.resetModules();
  bus = await import("./changeBus");
});

describe("the change bus", () => {
  it("calls listeners in order, past one that throws", () => {
    const heard: string[] = [];
    bus.onFileEvent(() => heard.push("first"));
    bus.onFileEvent(() => {
      throw new Error("falla");
    });
    bus.onFileEvent((event) => heard.push(`third ${event.kind}`));
    expect(() => bus.emitFileEvent({ kind: "changed", path: "/n/a.md" })).not.toThrow();
    expect(heard).toEqual(["first", "third changed"]);
  });

  it("keeps one entry for a listener added twice, and removes it", () => {
    const listener = vi.fn();
    const remove = bus.onFileEvent(listener);
    bus.onFileEvent(listener);
    bus.emitFileEvent({ kind: "opened", path: "/n/a.md" });
    remove();
    bus.emitFileEvent({ kind: "opened", path: "/n/a.md" });
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("does not call a listener removed during the emission before it was reached", () => {
    const late = vi.fn();
    let removeLate = (): void => {};
    bus.onFileEvent(() => removeLate());
    removeLate = bus.onFileEvent(late);
    bus.emitFileEvent({ kind: "removed", path: "/n/a.md", isDirectory: false });
    expect(late).not.toHaveBeenCalled();
  });

  it("reaches listeners added before the emission only", () => {
    const before = vi.fn();
    bus.onFileEvent(before);
    bus.emitFileEvent({ kind: "moved", from: "/n/a", to: "/n/b", isDirectory: true });
    const after = vi.fn();
    bus.onFileEvent(after);
    expect(before).toHaveBeenCalledWith({ kind: "moved", from: "/n/a", to: "/n/b", isDirectory: true });
    expect(after).not.toHaveBeenCalled();
  });
});

describe("provisional paths", () => {
  it("covers what lies inside a provisional folder, backslashes read as slashes", () => {
    bus.addProvisionalPath("C:\\notas\\Sin título");
    expect(bus.isProvisionalPath("C:\\notas\\Sin título\\a.md")).toBe(true);
    expect(bus.isProvisionalPath("C:/notas/Sin título/")).toBe(true);
    expect(bus.isProvisionalPath("C:\\notas\\Sin título 2")).toBe(false);
    expect(bus.isProvisionalPath("C:\\notas\\sin título")).toBe(false);
  });

  it("keeps backslashes of POSIX names", () => {
    bus.addProvisionalPath("/n/a\\b");
    expect(bus.isProvisionalPath("/n/a\\b/c.md")).toBe(true);
    expect(bus.isProvisionalPath("/n/a/b/c.md")).toBe(false);
  });

  it("counts a revision only when the set changes", () => {
    bus.addProvisionalPath("C:\\notas\\x\\");
    bus.addProvisionalPath("C:/notas/x");
    bus.removeProvisionalPath("C:\\notas\\x");
    bus.removeProvisionalPath("C:\\notas\\x");
    expect(bus.getProvisionalRevision()).toBe(2);
  });

  it("announces a finished path even when it was not provisional", () => {
    const listener = vi.fn();
    bus.onFileEvent(listener);
    bus.finishProvisionalPath("/n/a.md");
    expect(bus.getProvisionalRevision()).toBe(0);
    bus.addProvisionalPath("/n/Sin título.md");
    bus.finishProvisionalPath("/n/Sin título.md", "/n/Plan.md");
    expect(listener.mock.calls).toEqual([
      [{ kind: "changed", path: "/n/a.md" }],
      [{ kind: "changed", path: "/n/Plan.md" }],
    ]);
    expect(bus.isProvisionalPath("/n/Sin título.md")).toBe(false);
    expect(bus.getProvisionalRevision()).toBe(2);
  });
});
