// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { inDesktopShell, shellInternals } from "./desktopShell";
import { installFakeShell, type FakeShell } from "./fakeShell";

describe("inDesktopShell", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("is false in a plain browser", () => {
    expect(inDesktopShell()).toBe(false);
    expect(shellInternals()).toBeNull();
  });

  it("is true once the shell's internals are on the window", () => {
    shell = installFakeShell();
    expect(inDesktopShell()).toBe(true);
    expect(shellInternals()).toBe(shell.internals);
  });
});
