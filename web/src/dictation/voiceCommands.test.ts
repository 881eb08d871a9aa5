// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { failureText, voiceCancel, voiceLevel, voiceStart, voiceStop } from "./voiceCommands";

let shell: FakeShell | undefined;
afterEach(() => shell?.uninstall());

describe("dictation commands", () => {
  it("outside the desktop shell fail at once with one sentence; cancel does nothing", async () => {
    for (const call of [() => voiceStart(null), voiceLevel, voiceStop]) {
      await expect(call()).rejects.toThrow("El dictado local está disponible en la aplicación de escritorio.");
    }
    await expect(voiceCancel()).resolves.toBeUndefined();
  });

  it("inside it send their command and answer its value or reject with its text", async () => {
    shell = installFakeShell((cmd) => {
      if (cmd === "editor_voice_level") return 0.25;
      if (cmd === "editor_voice_stop") throw "No hay un dictado en curso.";
      return null;
    });
    await voiceStart("USB Mic");
    await expect(voiceLevel()).resolves.toBe(0.25);
    await expect(voiceStop()).rejects.toBe("No hay un dictado en curso.");
    await voiceCancel();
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
