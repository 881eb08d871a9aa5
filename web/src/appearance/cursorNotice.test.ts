// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { __test, cursorNoticeEnabled, cursorNoticeStorageKey, setCursorNotice } from "./cursorNotice";

afterEach(() => {
  __test.forget();
  localStorage.clear();
});

describe("cursorNoticeEnabled", () => {
  it.each([
    [null, true],
    ["encendido", true],
    ["", true],
    ["APAGADO", true],
    ["apagado", false],
  ])("with %j stored is %s", (stored, expected) => {
    if (stored !== null) localStorage.setItem(cursorNoticeStorageKey, stored);
    expect(cursorNoticeEnabled()).toBe(expected);
  });

  it("is true when storage cannot be read", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("blocked", "SecurityError");
    });
    expect(cursorNoticeEnabled()).toBe(true);
  });
});

describe("setCursorNotice", () => {
  it("stores the value and answers it from memory afterwards", () => {
    setCursorNotice(false);
    expect(localStorage.getItem(cursorNoticeStorageKey)).toBe("apagado");
    localStorage.setItem(cursorNoticeStorageKey, "encendido");
    expect(cursorNoticeEnabled()).toBe(false);
    setCursorNotice(true);
    expect(localStorage.getItem(cursorNoticeStorageKey)).toBe("encendido");
    expect(cursorNoticeEnabled()).toBe(true);
  });

  it("keeps the value for this page when storage refuses it", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => setCursorNotice(false)).not.toThrow();
    expect(cursorNoticeEnabled()).toBe(false);
  });
});
