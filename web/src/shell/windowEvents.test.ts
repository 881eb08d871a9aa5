// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "./fakeShell";
import {
  closeRequestedEvent,
  focusChangedEvent,
  listenForWindowEvent,
  onCloseRequested,
  onFocusChanged,
  openFilesEvent,
} from "./windowEvents";

describe("window events", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("delivers an event addressed to this window's label until unlistened", () => {
    shell = installFakeShell(undefined, "carpeta-2");
    const handler = vi.fn();
    const stop = listenForWindowEvent(openFilesEvent, handler, "carpeta-2");
    shell.emit(openFilesEvent, { n: 1 });
    stop();
    shell.emit(openFilesEvent, { n: 2 });
    expect(handler.mock.calls).toEqual([[{ n: 1 }]]);
  });

  it("registers nothing for another window's label, so a close request is not swallowed", () => {
    shell = installFakeShell(undefined, "main");
    const handler = vi.fn();
    const stop = listenForWindowEvent(closeRequestedEvent, handler, "carpeta-2");
    expect(shell.listenerCount(closeRequestedEvent)).toBe(0);
    shell.emit(closeRequestedEvent, null);
    expect(handler).not.toHaveBeenCalled();
    stop();
  });

  it("passes on focus changes and ignores malformed payloads", () => {
    shell = installFakeShell(undefined, "main");
    const handler = vi.fn();
    onFocusChanged(handler);
    for (const payload of [{ focused: false }, null, { focused: "yes" }, { focused: true }]) {
      shell.emit(focusChangedEvent, payload);
    }
    expect(handler.mock.calls).toEqual([[false], [true]]);
  });

  it("holds the close request while a listener is registered", () => {
    shell = installFakeShell(undefined, "main");
    const handler = vi.fn();
    const stop = onCloseRequested(handler);
    expect(shell.listenerCount(closeRequestedEvent)).toBe(1);
    shell.emit(closeRequestedEvent, null);
    expect(handler).toHaveBeenCalledTimes(1);
    stop();
    expect(shell.listenerCount(closeRequestedEvent)).toBe(0);
  });

  it("does nothing outside the shell", () => {
    const handler = vi.fn();
    expect(() => {
      listenForWindowEvent(focusChangedEvent, handler, "main")();
      onFocusChanged(handler)();
      onCloseRequested(handler)();
    }).not.toThrow();
  });
});
