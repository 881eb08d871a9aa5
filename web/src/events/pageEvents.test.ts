// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { emitPageEvent, onPageEvent, pageEvent, type FindRequest, type PageEventName } from "./pageEvents";

const stops: Array<() => void> = [];
afterEach(() => stops.splice(0).forEach((stop) => stop()));

describe("pageEvent", () => {
  it("names every page event as the rest of the program knows it", () => {
    expect(Object.values(pageEvent).sort()).toEqual([
      "editor-ai-changed",
      "editor-ai-close",
      "editor-ai-status",
      "editor-appearance-changed",
      "editor-clipboard",
      "editor-find",
      "editor-find-next",
      "editor-find-open",
      "editor-find-selection",
      "editor-focus",
      "editor-focus-return",
      "editor-insert",
      "editor-insert-checkbox",
      "editor-insert-pill",
      "editor-notice",
      "editor-open-ai",
      "editor-open-appearance",
      "editor-tessaro-chat-focus",
      "editor-tessaro-search",
      "editor-tree-refresh",
    ]);
  });

  // Every other module reaches the names through `pageEvent`; a literal copy would drift apart
  // from it unnoticed.
  it("is the only place a page event name is written", () => {
    const sources = import.meta.glob<string>(["../**/*.ts", "../**/*.tsx"], {
      query: "?raw",
      import: "default",
      eager: true,
    });
    const own = new Set(["./pageEvents.ts", "./pageEvents.test.ts"]);
    const names = Object.values(pageEvent).map((name) => name.replace(/-/g, "\\-"));
    const literal = new RegExp(`["'\`](${names.join("|")})["'\`]`);
    const written = Object.entries(sources)
      .filter(([path, text]) => !own.has(path) && literal.test(text))
      .map(([path, text]) => `${path}: ${literal.exec(text)![0]}`);
    expect(Object.keys(sources).length).toBeGreaterThan(100);
    expect(written).toEqual([]);
  });
});

describe("emitPageEvent and onPageEvent", () => {
  it("deliver the detail before the emit returns, so a listener can answer in it", () => {
    stops.push(
      onPageEvent(pageEvent.find, (event) => {
        event.detail.result = { count: event.detail.query.length, index: 0 };
      }),
    );
    const request: FindRequest = { query: "abc", action: "find" };
    emitPageEvent(pageEvent.find, request);
    expect(request.result).toEqual({ count: 3, index: 0 });
  });

  it("raise an event without detail as a custom event whose detail is null", () => {
    const heard: Event[] = [];
    stops.push(onPageEvent(pageEvent.insertPill, (event) => heard.push(event)));
    emitPageEvent(pageEvent.insertPill);
    expect(heard).toHaveLength(1);
    expect(heard[0]).toBeInstanceOf(CustomEvent);
    expect((heard[0] as CustomEvent).detail).toBeNull();
    expect(heard[0]!.type).toBe("editor-insert-pill");
  });

  it("stop listening when told, and only for that listener and name", () => {
    const first = vi.fn();
    const second = vi.fn();
    const other = vi.fn();
    const stopFirst = onPageEvent(pageEvent.treeRefresh, first);
    stops.push(onPageEvent(pageEvent.treeRefresh, second), onPageEvent(pageEvent.focusReturn, other));
    emitPageEvent(pageEvent.treeRefresh);
    stopFirst();
    emitPageEvent(pageEvent.treeRefresh);
    expect([first.mock.calls.length, second.mock.calls.length, other.mock.calls.length]).toEqual([1, 2, 0]);
  });

  it("hear events raised on the window by anyone, with the name alone", () => {
    const heard: unknown[] = [];
    const name: PageEventName = pageEvent.insertText;
    stops.push(onPageEvent(name, (event) => heard.push(event.detail)));
    window.dispatchEvent(new CustomEvent(name, { detail: "dictado" }));
    expect(heard).toEqual(["dictado"]);
  });
});
