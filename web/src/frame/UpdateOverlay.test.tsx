// @vitest-environment jsdom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { renderView, settle, type RenderedView } from "../testing/renderView";
import {
  checkForUpdate,
  type AvailableUpdate,
  type UpdateCheckResult,
  type UpdateProgressEvent,
} from "../shell/updateClient";
import {
  installFailedText,
  otherWindowText,
  persistFailedText,
  updateFocusRecheckMs,
  updateRecheckIntervalMs,
  updateStallLimitMs,
  type UpdateSteps,
} from "./updateFlow";
import { UpdateStepsContext } from "./updateServices";
import { UpdateOverlay } from "./UpdateOverlay";
import { UpdateActions, UpdateProgress } from "./frameViews";
import { installFakeShell } from "../shell/fakeShell";

// The card's views that load on first draw are loaded ahead: these tests watch what they do once drawn.
beforeAll(() => Promise.all([UpdateActions.load(), UpdateProgress.load()]));

const update: AvailableUpdate = { version: "1.7.0", downloadAndInstall: async () => {} };
const found: UpdateCheckResult = { state: "available", update };
const current: UpdateCheckResult = { state: "current", update: null };

interface Install {
  onProgress: (event: UpdateProgressEvent) => void;
  fail(): void;
}

let steps: { [K in keyof UpdateSteps]: Mock<UpdateSteps[K]> };
let checks: Array<(result: UpdateCheckResult) => void>;
let installs: Install[];
let view: RenderedView | null;

beforeEach(() => {
  vi.useFakeTimers();
  checks = [];
  installs = [];
  steps = {
    checkForUpdate: vi.fn(() => new Promise<UpdateCheckResult>((resolve) => checks.push(resolve))),
    hasOtherWindows: vi.fn(async () => false),
    closeOtherWindows: vi.fn(async () => true),
    persist: vi.fn(() => true),
    downloadAndRelaunch: vi.fn(
      (_: AvailableUpdate, onProgress: (event: UpdateProgressEvent) => void) =>
        new Promise<void>((_resolve, reject) => installs.push({ onProgress, fail: () => reject(new Error("roto")) })),
    ),
    openInstallerPage: vi.fn(async () => {}),
  };
  view = null;
});

afterEach(() => {
  view?.unmount();
  vi.useRealTimers();
});

function mount(): void {
  view = renderView(
    <UpdateStepsContext.Provider value={steps}>
      <UpdateOverlay>
        <main id="frame">las notas</main>
      </UpdateOverlay>
    </UpdateStepsContext.Provider>,
  );
}

async function answerCheck(result: UpdateCheckResult): Promise<void> {
  checks.shift()!(result);
  await settle();
}

function frameMounted(): boolean {
  return document.getElementById("frame") !== null;
}

function card(): { heading: string; paragraph: string; version: string | null; buttons: string[] } | null {
  const overlay = document.querySelector(".editor-update-overlay");
  if (!overlay) return null;
  return {
    heading: overlay.querySelector("h2")!.textContent,
    paragraph: overlay.querySelector("p")!.textContent,
    version: overlay.querySelector(".editor-update-version")?.textContent ?? null,
    buttons: [...overlay.querySelectorAll("button")].map((button) => button.textContent),
  };
}

function progress(): { caption: string; width: string } | null {
  const block = document.querySelector(".editor-update-progress");
  if (!block) return null;
  return {
    caption: block.querySelector(".editor-update-progress-caption")!.textContent,
    width: block.querySelector<HTMLElement>(".editor-update-progress-bar")!.style.width,
  };
}

async function click(label: string): Promise<void> {
  const button = [...document.querySelectorAll("button")].find((candidate) => candidate.textContent === label);
  if (!button) throw new Error(`no button "${label}"`);
  act(() => button.click());
  await settle();
}

async function report(event: UpdateProgressEvent): Promise<void> {
  act(() => installs.at(-1)!.onProgress(event));
  await settle();
}

// From a check at start that finds nothing to the mounted frame, and then an offer of a later check.
async function offerOverMountedFrame(): Promise<void> {
  mount();
  await answerCheck(current);
  await settle(updateRecheckIntervalMs);
  await answerCheck(found);
}

describe("the check at start", () => {
  it("shows the checking card, then mounts the frame when the program is current", async () => {
    mount();
    expect(card()).toEqual({
      heading: "Buscando mejoras",
      paragraph: "Un momento. Tus notas estarán listas enseguida.",
      version: null,
      buttons: [],
    });
    expect(frameMounted()).toBe(false);
    await answerCheck(current);
    expect(card()).toBeNull();
    expect(frameMounted()).toBe(true);
    expect(steps.checkForUpdate).toHaveBeenCalledTimes(1);
  });

  it("counts a check longer than 5,000 ms as unavailable: the frame mounts without a message", async () => {
    steps.checkForUpdate.mockImplementation(() =>
      checkForUpdate({ checkImpl: () => new Promise(() => {}), inShell: true }),
    );
    mount();
    await settle(4999);
    expect(frameMounted()).toBe(false);
    expect(card()?.heading).toBe("Buscando mejoras");
    await settle(1);
    expect(frameMounted()).toBe(true);
    expect(card()).toBeNull();
  });

  it("installs an update found with no other window open without asking, and keeps the frame away", async () => {
    mount();
    await answerCheck(found);
    expect(steps.persist).not.toHaveBeenCalled();
    expect(steps.closeOtherWindows).toHaveBeenCalledWith(8000);
    expect(steps.downloadAndRelaunch).toHaveBeenCalledWith(update, expect.any(Function));
    expect(card()).toEqual({
      heading: "Nueva versión de Corvela Tessaro",
      paragraph: "Descargando e instalando la mejora de forma segura.",
      version: "Versión 1.7.0",
      buttons: [],
    });
    expect(frameMounted()).toBe(false);
  });

  it("offers an update found while another window is open; going on mounts the frame", async () => {
    steps.hasOtherWindows.mockResolvedValue(true);
    mount();
    await answerCheck(found);
    expect(card()).toEqual({
      heading: "Nueva versión de Corvela Tessaro",
      paragraph: "Hay una mejora lista. Elegí cuándo instalarla para no interrumpir tu trabajo.",
      version: "Versión 1.7.0",
      buttons: ["Continuar con mis notas", "Actualizar ahora"],
    });
    expect(frameMounted()).toBe(false);
    await click("Continuar con mis notas");
    expect(card()).toBeNull();
    expect(frameMounted()).toBe(true);
    expect(steps.downloadAndRelaunch).not.toHaveBeenCalled();
  });

  it("counts a failing question for other windows as none open", async () => {
    steps.hasOtherWindows.mockRejectedValue("sin respuesta");
    mount();
    await answerCheck(found);
    expect(steps.downloadAndRelaunch).toHaveBeenCalledTimes(1);
  });
});

describe("progress", () => {
  it.each([
    ["512 of 2,048 bytes", 2048, [512], "Descargando… 25%", "25%"],
    ["more bytes than announced", 100, [80, 80], "Descargando… 100%", "100%"],
    ["an unknown size", undefined, [512, 512], "Descargando…", "35%"],
    ["a size of 0", 0, [512], "Descargando…", "35%"],
  ])("with %s", async (_, contentLength, chunks, caption, width) => {
    mount();
    await answerCheck(found);
    await report({ event: "Started", data: contentLength === undefined ? {} : { contentLength } });
    for (const chunkLength of chunks) await report({ event: "Progress", data: { chunkLength } });
    expect(progress()).toEqual({ caption, width });
  });

  it("installs after the download finished", async () => {
    mount();
    await answerCheck(found);
    await report({ event: "Started", data: { contentLength: 10 } });
    await report({ event: "Finished" });
    expect(card()?.paragraph).toBe("Instalando. El editor se abrirá de nuevo al terminar.");
    expect(progress()?.caption).toBe("Instalando…");
  });
});

describe("failures", () => {
  it("a failed installation at start mounts the frame and offers the site, going on, and a retry", async () => {
    mount();
    await answerCheck(found);
    installs[0]!.fail();
    await settle();
    expect(frameMounted()).toBe(true);
    expect(card()).toEqual({
      heading: "Nueva versión de Corvela Tessaro",
      paragraph: installFailedText,
      version: "Versión 1.7.0",
      buttons: ["Descargar desde el sitio", "Continuar con mis notas", "Reintentar"],
    });
    await click("Descargar desde el sitio");
    expect(steps.openInstallerPage).toHaveBeenCalledWith(navigator.userAgent);
    expect(card()?.paragraph).toBe(installFailedText);
    // The frame is mounted now, so the retry keeps the snapshot first.
    await click("Reintentar");
    expect(steps.persist).toHaveBeenCalledTimes(1);
    expect(steps.downloadAndRelaunch).toHaveBeenCalledTimes(2);
    expect(progress()?.caption).toBe("Descargando…");
  });

  it("does not install when the snapshot cannot be kept", async () => {
    await offerOverMountedFrame();
    expect(card()?.buttons).toEqual(["Más tarde", "Actualizar ahora"]);
    steps.persist.mockReturnValue(false);
    await click("Actualizar ahora");
    expect(card()?.paragraph).toBe(persistFailedText);
    expect(steps.closeOtherWindows).not.toHaveBeenCalled();
    expect(steps.downloadAndRelaunch).not.toHaveBeenCalled();
  });

  it("does not install while another window stays open; the frame is mounted", async () => {
    steps.hasOtherWindows.mockResolvedValue(true);
    steps.closeOtherWindows.mockResolvedValue(false);
    mount();
    await answerCheck(found);
    await click("Actualizar ahora");
    expect(card()?.paragraph).toBe(otherWindowText);
    expect(frameMounted()).toBe(true);
    expect(steps.downloadAndRelaunch).not.toHaveBeenCalled();
  });

  it("gives up on an installation that reports nothing for the stall limit, and drops its late events", async () => {
    mount();
    await answerCheck(found);
    await report({ event: "Started", data: { contentLength: 1000 } });
    await settle(updateStallLimitMs - 1);
    await report({ event: "Progress", data: { chunkLength: 100 } });
    await settle(updateStallLimitMs - 1);
    expect(card()?.paragraph).toBe("Descargando e instalando la mejora de forma segura.");
    await settle(1);
    expect(card()?.paragraph).toBe(installFailedText);
    expect(frameMounted()).toBe(true);
    await report({ event: "Finished" });
    expect(card()?.paragraph).toBe(installFailedText);
  });

  it("gives up on an installation that finished downloading but never took over", async () => {
    mount();
    await answerCheck(found);
    await report({ event: "Finished" });
    await settle(updateStallLimitMs);
    expect(card()?.paragraph).toBe(installFailedText);
  });
});

describe("later checks", () => {
  it("check every 30 minutes and offer what they find over the frame; going on reads Más tarde", async () => {
    mount();
    await answerCheck(current);
    await settle(updateRecheckIntervalMs - 1);
    expect(steps.checkForUpdate).toHaveBeenCalledTimes(1);
    await settle(1);
    expect(steps.checkForUpdate).toHaveBeenCalledTimes(2);
    await answerCheck(current);
    expect(card()).toBeNull();
    await settle(updateRecheckIntervalMs);
    await answerCheck(found);
    expect(card()?.buttons).toEqual(["Más tarde", "Actualizar ahora"]);
    expect(frameMounted()).toBe(true);
  });

  it("blur the frame behind the card, and only then hold compositing: the card at start stands on the plain page", async () => {
    const shell = installFakeShell();
    try {
      const asked = () =>
        shell.calls.filter((call) => call.cmd === "plugin:window|set_compositing").map((call) => call.args);
      mount();
      expect(card()).not.toBeNull();
      await answerCheck(current);
      expect(asked()).toEqual([]);
      await settle(updateRecheckIntervalMs);
      await answerCheck(found);
      expect(asked()).toEqual([{ value: true }]);
      await click("Más tarde");
      expect(card()).toBeNull();
      expect(asked()).toEqual([{ value: true }, { value: false }]);
    } finally {
      shell.uninstall();
    }
  });

  it("a focus checks again only 5 minutes after the last completed check, and never while the card is shown", async () => {
    mount();
    window.dispatchEvent(new Event("focus"));
    await answerCheck(current);
    expect(steps.checkForUpdate).toHaveBeenCalledTimes(1);
    await settle(updateFocusRecheckMs - 1);
    window.dispatchEvent(new Event("focus"));
    expect(steps.checkForUpdate).toHaveBeenCalledTimes(1);
    await settle(1);
    window.dispatchEvent(new Event("focus"));
    expect(steps.checkForUpdate).toHaveBeenCalledTimes(2);
    await answerCheck(found);
    await settle(updateFocusRecheckMs);
    window.dispatchEvent(new Event("focus"));
    expect(steps.checkForUpdate).toHaveBeenCalledTimes(2);
  });

  it("the focus goes back where it was when an offer is put away", async () => {
    mount();
    await answerCheck(current);
    const field = document.createElement("input");
    document.body.append(field);
    field.focus();
    await settle(updateRecheckIntervalMs);
    await answerCheck(found);
    expect(document.activeElement).toBe(document.querySelector(".editor-update-card"));
    await click("Más tarde");
    expect(document.activeElement).toBe(field);
    field.remove();
  });
});

describe("keys while the card is shown", () => {
  it("reach neither the frame nor its shortcuts, and Escape does not close the card", async () => {
    const frameKeys = vi.fn();
    window.addEventListener("keydown", frameKeys);
    try {
      mount();
      const outside = new KeyboardEvent("keydown", { key: "n", ctrlKey: true, bubbles: true, cancelable: true });
      document.body.dispatchEvent(outside);
      expect(outside.defaultPrevented).toBe(true);
      expect(frameKeys).not.toHaveBeenCalled();

      const escape = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
      document.querySelector(".editor-update-card")!.dispatchEvent(escape);
      expect(escape.defaultPrevented).toBe(true);
      expect(card()?.heading).toBe("Buscando mejoras");

      await answerCheck(current);
      const free = new KeyboardEvent("keydown", { key: "n", ctrlKey: true, bubbles: true, cancelable: true });
      document.body.dispatchEvent(free);
      expect(free.defaultPrevented).toBe(false);
      expect(frameKeys).toHaveBeenCalledTimes(2);
    } finally {
      window.removeEventListener("keydown", frameKeys);
    }
  });
});
