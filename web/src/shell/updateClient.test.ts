// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { downloadSiteUrl } from "./deployment";
import { installFakeShell, type FakeShell } from "./fakeShell";
import {
  checkForUpdate,
  downloadAndRelaunch,
  installerUrlFor,
  openInstallerPage,
  type AvailableUpdate,
} from "./updateClient";

const update: AvailableUpdate = { version: "2.0.0", downloadAndInstall: async () => {} };
let shell: FakeShell | undefined;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  shell?.uninstall();
  shell = undefined;
  vi.useRealTimers();
});

describe("checkForUpdate", () => {
  it("answers current at once outside the shell without asking anyone", async () => {
    shell = installFakeShell();
    await expect(checkForUpdate({ inShell: false })).resolves.toEqual({ state: "current", update: null });
    expect(shell.calls).toEqual([]);
  });

  it.each([
    ["a record is available", async () => update, { state: "available", update }],
    ["nothing is current", async () => null, { state: "current", update: null }],
    ["a failure is unavailable", async () => Promise.reject("sin red"), { state: "unavailable", update: null }],
    [
      "a throw is unavailable",
      () => {
        throw new Error("roto");
      },
      { state: "unavailable", update: null },
    ],
  ])("%s", async (_, checkImpl, expected) => {
    await expect(checkForUpdate({ checkImpl, inShell: false })).resolves.toEqual(expected);
  });

  it("gives the check the time limit and answers unavailable when it runs out", async () => {
    const checkImpl = vi.fn(() => new Promise<AvailableUpdate | null>(() => {}));
    let answer: unknown;
    void checkForUpdate({ checkImpl, timeoutMs: 1200, inShell: false }).then((result) => (answer = result));
    expect(checkImpl).toHaveBeenCalledWith(1200);
    await vi.advanceTimersByTimeAsync(1199);
    expect(answer).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(answer).toEqual({ state: "unavailable", update: null });
  });

  it("inside the shell asks its updater with the 5,000 ms limit", async () => {
    shell = installFakeShell((cmd) =>
      cmd === "plugin:updater|check" ? { rid: 3, version: "2.0.0", currentVersion: "1.6.16" } : null,
    );
    const result = await checkForUpdate({ inShell: true });
    expect(result.state).toBe("available");
    expect(result.update?.version).toBe("2.0.0");
    expect(shell.calls).toEqual([{ cmd: "plugin:updater|check", args: { timeout: 5000 } }]);
  });
});

describe("downloadAndRelaunch", () => {
  it("restarts the program after the installation, passing progress on", async () => {
    shell = installFakeShell();
    const onProgress = vi.fn();
    const installing: AvailableUpdate = {
      version: "2.0.0",
      downloadAndInstall: async (onEvent) => {
        onEvent?.({ event: "Finished" });
        expect(shell!.calls).toEqual([]);
      },
    };
    await downloadAndRelaunch(installing, onProgress);
    expect(onProgress).toHaveBeenCalledWith({ event: "Finished" });
    expect(shell.calls.map((call) => call.cmd)).toEqual(["plugin:process|restart"]);
  });

  it("does not restart when the installation fails", async () => {
    shell = installFakeShell();
    const failing: AvailableUpdate = { version: "2.0.0", downloadAndInstall: () => Promise.reject("firma inválida") };
    await expect(downloadAndRelaunch(failing, () => {})).rejects.toBe("firma inválida");
    expect(shell.calls).toEqual([]);
  });
});

describe("the installer page", () => {
  const windows = `${downloadSiteUrl}/downloads/windows/Corvela_Tessaro_latest_x64-setup.exe`;
  const other = `${downloadSiteUrl}/downloads/mac/Corvela_Tessaro_latest_universal.dmg`;

  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", windows],
    ["something WIN32 something", windows],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", other],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", other],
  ])("for %s", (userAgent, url) => {
    expect(installerUrlFor(userAgent)).toBe(url);
  });

  it("opens in the system's browser inside the shell, and in a new tab without opener elsewhere", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    shell = installFakeShell();
    await openInstallerPage("Windows", false);
    expect(open).toHaveBeenCalledWith(windows, "_blank", "noopener,noreferrer");
    expect(shell.calls).toEqual([]);
    await openInstallerPage("Linux", true);
    expect(shell.calls).toEqual([{ cmd: "plugin:opener|open_url", args: { url: other } }]);
    expect(open).toHaveBeenCalledTimes(1);
  });
});
