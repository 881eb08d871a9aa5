// For the tests against the cloud stand-in: its control handle, and the set-up every such test
// file shares (an empty cloud, no faults, the page online, nobody signed in).
import { afterEach, beforeEach, vi } from "vitest";
import { connectStandin, type Standin } from "../../../../tests/cloud/client.mjs";
import { signOutAccount } from "../accountSession";

/** The running stand-in named by TESSARO_CLOUD_STANDIN. */
export const standin: Standin = connectStandin();

/** Puts the page offline (the navigator's online flag false) until the test ends. */
export function goOffline(): void {
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
}

/** The requests the cloud received, as "METHOD path" lines without the query. */
export async function requestLines(): Promise<string[]> {
  return (await standin.requests()).map((request) => `${request.method} ${request.path.split("?")[0]}`);
}

/** A teacher with a profile in a new institution, and the password to sign in with. */
export async function teacher(email = "ana@escuela.edu", profile: Record<string, unknown> = {}) {
  const password = "clave de prueba";
  const ids = await standin.addTeacher({ email, password, name: "Ana", role: "teacher", ...profile });
  return { ...ids, email, password };
}

/** Resets the cloud before each test and signs the page out after it. */
export function useStandin(): void {
  beforeEach(async () => {
    await standin.reset();
    localStorage.clear();
  });
  afterEach(async () => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    await standin.up();
    await standin.clearFaults();
    await signOutAccount();
  });
}
