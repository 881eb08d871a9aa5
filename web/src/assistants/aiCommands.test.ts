// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";
import { connectionErrorText, IDLE_LOGIN_STATE, outsideShellAiCommands, shellAiCommands } from "./aiCommands";

let shell: FakeShell | undefined;
afterEach(() => {
  shell?.uninstall();
  shell = undefined;
});

describe("the AI commands outside the desktop shell", () => {
  it("answer their defaults and fail with the desktop-only sentence", async () => {
    // A shell on the page changes nothing: the frame chose these commands.
    shell = installFakeShell(() => null);
    const { fetchProviderStatus, fetchLoginState, startProviderLogin, sendLoginCode, openLoginUrl } =
      outsideShellAiCommands;
    await expect(fetchProviderStatus("claude")).resolves.toEqual({
      provider: "claude",
      installed: false,
      authenticated: false,
      version: "",
      message: "Disponible en la aplicación de escritorio",
    });
    await expect(fetchLoginState()).resolves.toEqual(IDLE_LOGIN_STATE);
    await expect(startProviderLogin("codex")).rejects.toThrow("Disponible en la aplicación de escritorio");
    await expect(sendLoginCode("abc")).rejects.toThrow("Disponible en la aplicación de escritorio");
    await expect(openLoginUrl("https://x.example")).resolves.toBeUndefined();
    expect(shell.calls).toEqual([]);
  });
});

describe("the AI commands inside the desktop shell", () => {
  it("send each command with its argument", async () => {
    shell = installFakeShell(() => null);
    const { fetchProviderStatus, fetchLoginState, startProviderLogin, sendLoginCode, openLoginUrl } = shellAiCommands;
    await fetchProviderStatus("codex");
    await startProviderLogin("claude");
    await fetchLoginState();
    await sendLoginCode("abc");
    await openLoginUrl("https://x.example");
    expect(shell.calls).toEqual([
      { cmd: "editor_ai_status", args: { provider: "codex" } },
      { cmd: "editor_ai_login_start", args: { provider: "claude" } },
      { cmd: "editor_ai_login_state", args: {} },
      { cmd: "editor_ai_login_code", args: { code: "abc" } },
      { cmd: "editor_ai_open_login_url", args: { url: "https://x.example" } },
    ]);
  });

  it("pass a command's error text on unchanged", async () => {
    shell = installFakeShell(() => {
      throw "Primero instalá la aplicación del proveedor";
    });
    const failure = await shellAiCommands.startProviderLogin("codex").catch((error: unknown) => error);
    expect(connectionErrorText(failure)).toBe("Primero instalá la aplicación del proveedor");
  });
});

describe("connectionErrorText", () => {
  it("reads messages and texts, and stands in for an empty failure", () => {
    expect(connectionErrorText(new Error("falló"))).toBe("falló");
    expect(connectionErrorText("texto")).toBe("texto");
    expect(connectionErrorText(404)).toBe("404");
    expect(connectionErrorText("")).toBe("No se pudo completar la conexión");
    expect(connectionErrorText(new Error(""))).toBe("No se pudo completar la conexión");
    expect(connectionErrorText(undefined)).toBe("No se pudo completar la conexión");
    expect(connectionErrorText({ code: 7 })).toBe("No se pudo completar la conexión");
  });
});
