// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "./fakeShell";
import { shellSecretStorage } from "./secrets";

describe("shellSecretStorage", () => {
  let shell: FakeShell | undefined;
  afterEach(() => shell?.uninstall());

  it("reads, writes and removes through the shell's secret storage", async () => {
    const kept = new Map<string, string>();
    shell = installFakeShell((cmd, args) => {
      if (cmd === "plugin:secrets|get") return kept.get(args.key) ?? null;
      if (cmd === "plugin:secrets|set") kept.set(args.key, args.value);
      if (cmd === "plugin:secrets|remove") kept.delete(args.key);
      return null;
    });
    const secrets = shellSecretStorage();
    expect(await secrets.get("rq_auth_session")).toBeNull();
    await secrets.set("rq_auth_session", '{"refresh_token":"r"}');
    expect(await secrets.get("rq_auth_session")).toBe('{"refresh_token":"r"}');
    await secrets.remove("rq_auth_session");
    expect(await secrets.get("rq_auth_session")).toBeNull();
    expect(shell.calls.map(({ cmd, args }) => [cmd, args])).toEqual([
      ["plugin:secrets|get", { key: "rq_auth_session" }],
      ["plugin:secrets|set", { key: "rq_auth_session", value: '{"refresh_token":"r"}' }],
      ["plugin:secrets|get", { key: "rq_auth_session" }],
      ["plugin:secrets|remove", { key: "rq_auth_session" }],
      ["plugin:secrets|get", { key: "rq_auth_session" }],
    ]);
  });

  it("rejects with the shell's text when the shell refuses", async () => {
    shell = installFakeShell(() => Promise.reject('the secret storage keeps no key named "otra"'));
    await expect(shellSecretStorage().set("otra", "x")).rejects.toBe('the secret storage keeps no key named "otra"');
  });
});
