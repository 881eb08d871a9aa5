// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "./fakeShell";
import { check, updaterProgressEvent, type DownloadEvent } from "./updater";

const record = {
  rid: 3,
  version: "1.6.17",
  currentVersion: "1.6.16",
  date: "2026-02-01T09:00:00Z",
  body: "Mejoras",
};

describe("updater client", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("checks with the time limit and builds the update from the shell's record", async () => {
    shell = installFakeShell(() => record);
    const update = await check({ timeout: 5000 });
    expect(shell.calls).toEqual([{ cmd: "plugin:updater|check", args: { timeout: 5000 } }]);
    expect(update).toMatchObject({
      version: "1.6.17",
      currentVersion: "1.6.16",
      date: "2026-02-01T09:00:00Z",
      body: "Mejoras",
    });
  });

  it("answers null when the program is current, and leaves the limit to the shell when none is given", async () => {
    shell = installFakeShell(() => null);
    await expect(check()).resolves.toBeNull();
    expect(shell.calls[0]).toEqual({ cmd: "plugin:updater|check", args: {} });
  });

  it("rejects with the shell's text, and on a record of another form", async () => {
    shell = installFakeShell(() => {
      throw "no answer from https://descargas.test within 5000 ms";
    });
    await expect(check({ timeout: 5000 })).rejects.toBe("no answer from https://descargas.test within 5000 ms");
    shell.uninstall();
    shell = installFakeShell(() => ({ version: 17 }));
    await expect(check()).rejects.toBe("the update check gave an answer of an unknown form");
  });

  it("passes the download's progress on in order and stops listening at the end", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "plugin:updater|check") return record;
      shell!.emit(updaterProgressEvent, { event: "Started", data: { contentLength: 2048 } });
      shell!.emit(updaterProgressEvent, { event: "Progress", data: { chunkLength: 512 } });
      shell!.emit(updaterProgressEvent, { event: "Progress", data: { chunkLength: "lots" } });
      shell!.emit(updaterProgressEvent, null);
      shell!.emit(updaterProgressEvent, { event: "Progress", data: { chunkLength: 1536 } });
      shell!.emit(updaterProgressEvent, { event: "Finished" });
      return null;
    });
    const update = (await check())!;
    const events: DownloadEvent[] = [];
    await update.downloadAndInstall((event) => events.push(event));
    expect(shell.calls[1]).toEqual({ cmd: "plugin:updater|download_and_install", args: { rid: 3 } });
    expect(events).toEqual([
      { event: "Started", data: { contentLength: 2048 } },
      { event: "Progress", data: { chunkLength: 512 } },
      { event: "Progress", data: { chunkLength: 1536 } },
      { event: "Finished" },
    ]);
    expect(shell.listenerCount(updaterProgressEvent)).toBe(0);
  });

  it("gives Started without a length when the server names none", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "plugin:updater|check") return record;
      shell!.emit(updaterProgressEvent, { event: "Started", data: {} });
      return null;
    });
    const onEvent = vi.fn();
    await (await check())!.download(onEvent);
    expect(onEvent.mock.calls).toEqual([[{ event: "Started", data: {} }]]);
  });

  it("stops listening when the download fails", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "plugin:updater|check") return record;
      throw "the signature of the update does not verify";
    });
    const update = (await check())!;
    await expect(update.downloadAndInstall(() => {})).rejects.toBe("the signature of the update does not verify");
    expect(shell.listenerCount(updaterProgressEvent)).toBe(0);
  });

  it("downloads and installs in two calls naming the same record", async () => {
    shell = installFakeShell((cmd) => (cmd === "plugin:updater|check" ? record : null));
    const update = (await check())!;
    await update.download();
    await update.install();
    expect(shell.calls.slice(1)).toEqual([
      { cmd: "plugin:updater|download", args: { rid: 3 } },
      { cmd: "plugin:updater|install", args: { rid: 3 } },
    ]);
  });

  it("refuses every call on a closed record without reaching the shell", async () => {
    shell = installFakeShell(() => record);
    const update = (await check())!;
    await update.close();
    await expect(update.download()).rejects.toBe("this update record is closed");
    await expect(update.install()).rejects.toBe("this update record is closed");
    await expect(update.downloadAndInstall()).rejects.toBe("this update record is closed");
    expect(shell.calls).toHaveLength(1);
  });
});
