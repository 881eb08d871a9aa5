import { afterEach, describe, expect, it } from "vitest";
import { callCommand } from "./commands";
import { installFakeShell, type FakeShell } from "./fakeShell";

describe("callCommand", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("sends the name and one record of arguments and resolves with the answer", async () => {
    shell = installFakeShell((cmd, args) => ({ cmd, args }));
    await expect(callCommand("editor_native_accent", { accent: "#ff0000" })).resolves.toEqual({
      cmd: "editor_native_accent",
      args: { accent: "#ff0000" },
    });
    await callCommand("plugin:window|destroy");
    expect(shell.calls[1]).toEqual({ cmd: "plugin:window|destroy", args: {} });
  });

  it.each([
    ["a plain text", "No se pudo mandar a la Papelera. No se borró nada."],
    ["an Error", new Error("forbidden path: /etc/passwd")],
  ])("rejects with plain text when the shell rejects with %s", async (_, reason) => {
    shell = installFakeShell(() => Promise.reject(reason));
    const rejection = await callCommand("editor_trash_entry", { path: "/n/a.md", root: "/n" }).catch((e: unknown) => e);
    expect(typeof rejection).toBe("string");
    expect(rejection).toBe(reason instanceof Error ? reason.message : reason);
  });

  it("turns a throwing invoke into a rejection", async () => {
    shell = installFakeShell();
    Object.defineProperty(window, "__TESSARO_INTERNALS__", {
      value: { ...shell.internals, invoke: () => { throw new Error("bridge gone"); } },
      configurable: true,
    });
    await expect(callCommand("editor_voice_status")).rejects.toBe("bridge gone");
  });

  it("rejects with a text naming the command outside the shell", async () => {
    const rejection = await callCommand("editor_voice_status").catch((e: unknown) => e);
    expect(typeof rejection).toBe("string");
    expect(rejection).toContain("editor_voice_status");
    expect(rejection).toContain("desktop shell");
  });
});
