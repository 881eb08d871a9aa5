// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { holdCompositing } from "./compositing";
import { installFakeShell, type FakeShell } from "./fakeShell";

const asked = (shell: FakeShell) =>
  shell.calls.filter((call) => call.cmd === "plugin:window|set_compositing").map((call) => call.args.value);

describe("compositing", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("is asked for by the first holder and given up by the last, whatever the order of release", () => {
    shell = installFakeShell();
    const toast = holdCompositing();
    const dialog = holdCompositing();
    expect(asked(shell)).toEqual([true]);
    toast();
    toast();
    expect(asked(shell)).toEqual([true]);
    dialog();
    expect(asked(shell)).toEqual([true, false]);
    const again = holdCompositing();
    expect(asked(shell)).toEqual([true, false, true]);
    again();
  });

  it("asks nothing outside the desktop shell, and a refusal leaves the count right", async () => {
    const release = holdCompositing();
    release();
    shell = installFakeShell(() => {
      throw "Command plugin:window|set_compositing not allowed";
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    holdCompositing()();
    expect(asked(shell)).toEqual([true, false]);
    await vi.waitFor(() =>
      expect(warn).toHaveBeenCalledWith("set_compositing: Command plugin:window|set_compositing not allowed"),
    );
    warn.mockRestore();
  });
});
