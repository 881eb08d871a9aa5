// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { RootView } from "./RootView";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import { loadFrameViews } from "./frameViews";

// The views that load on first draw are loaded ahead: these tests watch what they do once drawn.
// Loading the editor takes seconds on a busy machine.
beforeAll(() => loadFrameViews(), 60_000);

describe("the root view", () => {
  let shell: FakeShell | undefined;
  let view: RenderedView | undefined;
  afterEach(() => {
    view?.unmount();
    shell?.uninstall();
    delete window.__CORVELA_VENTANA__;
    localStorage.clear();
  });

  it("shows the frame only after the update check in the main window", async () => {
    let answerCheck!: (update: null) => void;
    shell = installFakeShell((cmd) =>
      cmd === "plugin:updater|check" ? new Promise<null>((resolve) => (answerCheck = resolve)) : null,
    );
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
    shell = installFakeShell(() => null, "carpeta-1");
    view = renderView(<RootView />);
    expect(document.querySelector(".app")).not.toBeNull();
    expect(document.querySelector(".editor-update-overlay")).toBeNull();
    await settle();
    expect(shell.calls.map((call) => call.cmd)).not.toContain("plugin:updater|check");
  });
});
