// For the tests against the cloud stand-in: its control handle, signed-in cloud clients of the
// stand-in's teachers handed in as the page's client would be, and the set-up every such test
// file shares (an empty cloud, no faults, the page online, no client left open).
import { createClient } from "@supabase/supabase-js";
import { afterEach, beforeEach, vi } from "vitest";
import { connectStandin, type Standin } from "../../../../tests/cloud/client.mjs";
import type { AccountSession } from "../../documents/editorState";
import type { CloudAccess, CloudClient } from "../cloudAccess";
import type { CollectionIdentity } from "../collectionItem";

/** The running stand-in named by TESSARO_CLOUD_STANDIN. */
export const standin: Standin = connectStandin();

const password = "clave de prueba";

const open: CloudClient[] = [];
let made = 0;

/** A client of the stand-in without a login, closed when the test ends. */
export function cloudClient(): CloudClient {
  const { url, clientKey } = standin.state;
  const client = createClient(url, clientKey, {
    // Each client keeps its login in memory under a name of its own.
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false, storageKey: `prueba-${++made}` },
  });
  open.push(client);
  return client;
}

/** A teacher of a new institution, signed in: the client, the account as the store keeps it, the owner. */
export interface SignedInTeacher {
  client: CloudClient;
  cloud: CloudAccess;
  session: AccountSession;
  owner: CollectionIdentity;
  authId: string;
}

/** A teacher with a profile in a new institution (not signed in). */
export function teacher(email: string) {
  return standin.addTeacher({ email, password, name: "Ana", role: "teacher" });
}

export async function signedInTeacher(email = "ana@escuela.edu"): Promise<SignedInTeacher> {
  const ids = await teacher(email);
  const client = cloudClient();
  const { data, error } = await client.auth.signInWithPassword({ email, password });
  if (error || !data.session) throw new Error(`sign-in of ${email} failed: ${error?.message}`);
  const institutionId = ids.institutionId ?? "";
  return {
    client,
    cloud: async () => client,
    session: {
      teacherId: ids.teacherId,
      institutionId,
      institutionName: "",
      name: "Ana",
      email,
      role: "teacher",
      photo: null,
      authId: ids.authId,
    },
    owner: { userId: ids.teacherId, institutionId },
    authId: ids.authId,
  };
}

/** Puts the page offline (the navigator's online flag false) until the test ends. */
export function goOffline(): void {
  vi.spyOn(navigator, "onLine", "get").mockReturnValue(false);
}

/** The requests the cloud received, as "METHOD path" lines without the query. */
export async function requestLines(): Promise<string[]> {
  return (await standin.requests()).map((request) => `${request.method} ${request.path.split("?")[0]}`);
}

/** Resets the cloud before each test; after it, closes every client and brings the cloud back. */
export function useCollectionStandin(): void {
  beforeEach(async () => {
    await standin.reset();
    localStorage.clear();
  });
  afterEach(async () => {
    vi.useRealTimers();
    vi.restoreAllMocks();
    for (const client of open.splice(0)) {
      await client.removeAllChannels();
      void client.realtime.disconnect();
    }
    await standin.up();
    await standin.clearFaults();
  });
}
