import { describe, expect, it, vi } from "vitest";
import { createCloudClient } from "./cloudLibrary";
import { memorySecretStorage } from "./secretStorage";
import { teacher, useStandin } from "./testing/standin";

useStandin();

// The real timer, for a wait on the library while its intervals are faked.
const realSetTimeout = globalThis.setTimeout;
const settle = () => new Promise((done) => realSetTimeout(done, 20));

describe("createCloudClient", () => {
  it("runs the library's refresh ticker only while there is a login", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const ana = await teacher();
    const client = createCloudClient(memorySecretStorage());
    await client.auth.getSession();
    await settle();
    expect(vi.getTimerCount()).toBe(0);

    const { error } = await client.auth.signInWithPassword({ email: ana.email, password: ana.password });
    expect(error).toBeNull();
    // The ticker starts and stops from the library's own callbacks: waited for, on real timers.
    await vi.waitFor(() => expect(vi.getTimerCount()).toBe(1));

    await client.auth.signOut({ scope: "local" });
    await vi.waitFor(() => expect(vi.getTimerCount()).toBe(0));
  });
});
