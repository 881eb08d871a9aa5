// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { sendNativeAccent } from "./nativeAccent";

let shell: FakeShell | undefined;

afterEach(() => {
  shell?.uninstall();
  shell = undefined;
});

describe("sendNativeAccent", () => {
  it("sends the accent inside the desktop shell", async () => {
    shell = installFakeShell();
    await sendNativeAccent("#10a37f");
    expect(shell.calls).toEqual([{ cmd: "editor_native_accent", args: { accent: "#10a37f" } }]);
  });

  it("only writes a refusal to the console", async () => {
    shell = installFakeShell(() => {
      throw "El acento no es un color.";
    });
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(sendNativeAccent("#zzzzzz")).resolves.toBeUndefined();
    expect(logged).toHaveBeenCalledWith(
      "No pude pasar el acento del estilo a los paneles del sistema:",
      "El acento no es un color.",
    );
  });
});
