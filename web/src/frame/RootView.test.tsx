// @vitest-environment jsdom
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import type { RootView as RootViewType } from "./RootView";
import { renderView, settle, type RenderedView } from "../testing/renderView";

// The page learns at its start whether it runs in the desktop shell, as the program's page does:
// the fake shell is there before the frame's modules load. Each test plays the updater's check.
let check: () => unknown = () => null;
const shell: FakeShell = installFakeShell((cmd) => (cmd === "plugin:updater|check" ? check() : null));
let RootView!: typeof RootViewType;

// The views that load on first draw are loaded ahead: these tests watch what they do once drawn.
// Loading the editor takes seconds on a busy machine.
beforeAll(async () => {
  ({ RootView } = await import("./RootView"));
  await (await import("./frameViews")).loadFrameViews();
}, 60_000);
afterAll(() => shell.uninstall());

describe("the root view", () => {
  let view: RenderedView | undefined;
  afterEach(() => {
    view?.unmount();
    shell.calls.length = 0;
    check = () => null;
    delete window.__CORVELA_VENTANA__;
    localStorage.clear();
  });

  it("shows the frame only after the update check in the main window", async () => {
    let answerCheck!: (update: null) => void;
    check = () => new Promise<null>((resolve) => (answerCheck = resolve));
    view = renderView(<RootView />);
    expect(document.querySelector(".editor-update-overlay")).not.toBeNull();
    expect(document.querySelector(".app")).toBeNull();
    answerCheck(null);
    await settle();
    expect(document.querySelector(".app")).not.toBeNull();
    expect(document.querySelector(".editor-update-overlay")).toBeNull();
  });

  it("shows the frame at once in a folder window, which never checks for updates", async () => {
    window.__CORVELA_VENTANA__ = { carpeta: "/home/ana/Proyecto" };
    view = renderView(<RootView />);
    expect(document.querySelector(".app")).not.toBeNull();
    expect(document.querySelector(".editor-update-overlay")).toBeNull();
    await settle();
    expect(shell.calls.map((call) => call.cmd)).not.toContain("plugin:updater|check");
  });
});
