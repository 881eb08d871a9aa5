// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { signOutAccount } from "./accountSession";

afterEach(() => localStorage.clear());

describe("signOutAccount", () => {
  it("forgets the cloud client's session, its sign-in verifier and the stored account, and nothing else", async () => {
    const keys = ["rq_auth_session", "rq_auth_session-code-verifier", "corvela_editor_session", "otra_clave"];
    for (const key of keys) localStorage.setItem(key, "x");
    await signOutAccount();
    expect(keys.map((key) => localStorage.getItem(key))).toEqual([null, null, null, "x"]);
  });

  it("resolves when the storage refuses to forget", async () => {
    vi.spyOn(Storage.prototype, "removeItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    await expect(signOutAccount()).resolves.toBeUndefined();
  });
});
