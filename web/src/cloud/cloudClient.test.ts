// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createCloudClient } from "./cloudLibrary";
import { insecureEndpointText } from "./cloudEndpoint";
import { memorySecretStorage } from "./secretStorage";

afterEach(() => {
  vi.doUnmock("./cloudLibrary");
  vi.resetModules();
});

describe("getCloudClient", () => {
  it("creates one client, shared by calls made before and after it exists", async () => {
    vi.resetModules();
    const { getCloudClient } = await import("./cloudClient");
    const [first, second] = await Promise.all([getCloudClient(), getCloudClient()]);
    expect(second).toBe(first);
    expect(await getCloudClient()).toBe(first);
  });

  it("answers a failed creation for the rest of the page without trying again", async () => {
    const create = vi.fn(() => {
      throw new Error(insecureEndpointText);
    });
    vi.resetModules();
    vi.doMock("./cloudLibrary", () => ({ createCloudClient: create }));
    const { getCloudClient } = await import("./cloudClient");
    await expect(getCloudClient()).rejects.toThrow(insecureEndpointText);
    await expect(getCloudClient()).rejects.toThrow(insecureEndpointText);
    expect(create).toHaveBeenCalledTimes(1);
  });
});

describe("createCloudClient", () => {
  it.each([
    ["http://nube.corvela.example", true],
    ["http://127.0.0.1:18432", false],
  ])("refuses %s (loopback testing %s)", (url, loopbackTesting) => {
    expect(() => createCloudClient(memorySecretStorage(), { url, clientKey: "clave", loopbackTesting })).toThrow(
      insecureEndpointText,
    );
  });

  it("keeps the login in the secret storage it is given, under its storage key", async () => {
    const secrets = memorySecretStorage();
    const client = createCloudClient(secrets, {
      url: "https://nube.corvela.example",
      clientKey: "clave",
      loopbackTesting: false,
    });
    await secrets.set(
      "rq_auth_session",
      JSON.stringify({ access_token: "a.b.c", refresh_token: "r", expires_at: 4102444800, user: { id: "u" } }),
    );
    expect((await client.auth.getSession()).data.session?.refresh_token).toBe("r");
    expect(localStorage.length).toBe(0);
  });
});
