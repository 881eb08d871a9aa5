// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../shell/fakeShell";

// The page's frame services pick the cloud login's storage when the module loads.
async function loadedSecretStorage() {
  vi.resetModules();
  await import("./frameServices");
  const { pageSecretStorage } = await import("../cloud/secretStorage");
  return pageSecretStorage();
}

describe("the cloud login's storage", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("is the shell's secret storage inside the desktop shell", async () => {
    shell = installFakeShell((cmd) => (cmd === "plugin:secrets|get" ? "guardado" : null));
    const secrets = await loadedSecretStorage();
    expect(await secrets.get("rq_auth_session")).toBe("guardado");
    expect(shell.calls).toContainEqual({ cmd: "plugin:secrets|get", args: { key: "rq_auth_session" } });
  });

  it("lives in memory in a plain browser, never in local storage", async () => {
    const secrets = await loadedSecretStorage();
    await secrets.set("rq_auth_session", "en memoria");
    expect(await secrets.get("rq_auth_session")).toBe("en memoria");
    expect(Object.keys(localStorage)).not.toContain("rq_auth_session");
  });
});
