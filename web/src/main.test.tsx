// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "./shell/fakeShell";
import "./testing/noLayout";

/** Resolves once the page has drawn `selector`; one that never does is caught by the test's timeout. */
function drawn(selector: string): Promise<void> {
  return new Promise((resolve) => {
    const check = () => {
      if (!document.querySelector(selector)) return;
      observer.disconnect();
      resolve();
    };
    const observer = new MutationObserver(check);
    observer.observe(document.body, { childList: true, subtree: true });
    check();
  });
}

/** Resolves once the page has stored `key` in local storage. */
function stored(key: string): Promise<void> {
  const setItem = Storage.prototype.setItem;
  return new Promise((resolve) => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, name: string, value: string) {
      setItem.call(this, name, value);
      if (name === key) resolve();
    });
    if (localStorage.getItem(key) !== null) resolve();
  });
}

describe("page start", () => {
  let shell: FakeShell | undefined;
  afterEach(() => {
    shell?.uninstall();
    localStorage.clear();
    document.body.innerHTML = "";
  });

  // The test imports the whole page, note editor included, which is slow to transform under load;
  // it waits on what the page does, so its timeout only catches a page that never gets there.
  it("asks for the update check before its first drawing, installs the default page variables, starts both backups in order, without waiting for them, and renders the frame after the check", async () => {
    const written: string[] = [];
    const drawnAtCheck: string[] = [];
    let finishWrites!: () => void;
    const writesHeld = new Promise<void>((resolve) => (finishWrites = resolve));
    shell = installFakeShell(async (cmd, args) => {
      if (cmd === "plugin:updater|check") drawnAtCheck.push(document.getElementById("root")?.innerHTML ?? "no root");
      if (cmd === "plugin:path|resolve_directory") return "/datos";
      if (cmd === "plugin:fs|exists") return true;
      if (cmd === "plugin:fs|write_text_file") {
        await writesHeld;
        written.push(args.path);
      }
      return null;
    });
    document.body.innerHTML = '<div id="root"></div>';
    const errors = vi.spyOn(console, "error");
    const warnings = vi.spyOn(console, "warn");

    const lastBackupMarked = stored("corvela_editor_respaldo_sin_pestanas");

    await import("./main");

    await drawn("#root > .app > .editor-host");
    expect(drawnAtCheck).toEqual([""]);
    expect(document.querySelector(".editor-update-overlay")).toBeNull();
    // The appearance's root rule: every page variable exists from the start.
    expect(document.head.querySelector("style[data-appearance-defaults]")?.textContent).toContain("--bg: #0d0d0d;");
    // The view is up while both writes are still held: the page never waits for its backups.
    expect(written).toEqual([]);
    const writes = shell.calls.filter((call) => call.cmd === "plugin:fs|write_text_file");
    expect(writes.map((call) => (call.args as { path: string }).path)).toEqual([
      expect.stringMatching(/^\/datos\/respaldos\/antes-de-1\.0\.5-/),
      expect.stringMatching(/^\/datos\/respaldos\/antes-de-notas-sin-pestanas-/),
    ]);

    finishWrites();
    await lastBackupMarked;
    expect(written).toHaveLength(2);
    expect(localStorage.getItem("corvela_editor_respaldo_carpetas_y_skins")).not.toBeNull();
    // The editor's code loads beside the first drawing: the test ends only once it is drawn and
    // every lazy view's code is in, so that no import or render lands after the page is torn down.
    await drawn("#root .editor-host .cm-host");
    await (await import("./frame/frameViews")).loadFrameViews();
    expect(errors).not.toHaveBeenCalled();
    expect(warnings).not.toHaveBeenCalled();
  }, 60_000);
});
