// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { failureText, outsideShellVoiceCommands, shellVoiceCommands } from "./voiceCommands";

let shell: FakeShell | undefined;
afterEach(() => shell?.uninstall());

describe("dictation commands", () => {
  it("outside the desktop shell fail at once with one sentence; cancel does nothing", async () => {
    // A shell on the page changes nothing: the frame chose these commands.
    shell = installFakeShell(() => null);
    const { start, level, stop, cancel } = outsideShellVoiceCommands;
    for (const call of [() => start(null), level, stop]) {
      await expect(call()).rejects.toThrow("El dictado local está disponible en la aplicación de escritorio.");
    }
    await expect(cancel()).resolves.toBeUndefined();
    expect(shell.calls).toEqual([]);
  });

  it("inside it send their command and answer its value or reject with its text", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "editor_voice_level") return 0.25;
      if (cmd === "editor_voice_stop") throw "No hay un dictado en curso.";
      return null;
    });
    const { start, level, stop, cancel } = shellVoiceCommands;
    await start("USB Mic");
    await expect(level()).resolves.toBe(0.25);
    await expect(stop()).rejects.toBe("No hay un dictado en curso.");
    await cancel();
    expect(shell.calls).toEqual([
      { cmd: "editor_voice_start", args: { deviceName: "USB Mic" } },
      { cmd: "editor_voice_level", args: {} },
      { cmd: "editor_voice_stop", args: {} },
      { cmd: "editor_voice_cancel", args: {} },
    ]);
  });

  it("reads a failure as text, message or fallback", () => {
    expect(failureText("texto", "x")).toBe("texto");
    expect(failureText(new Error("mensaje"), "x")).toBe("mensaje");
    expect(failureText(new Error(""), "x")).toBe("x");
    expect(failureText(undefined, "x")).toBe("x");
  });
});
