// The cloud database's client library, in a chunk of its own that the page fetches on first use.
// Only `getCloudClient` imports this module, and only dynamically.
import { createClient, type SupabaseClient } from "@supabase/supabase-js";
import { cloudClientKey, cloudDatabaseUrl, loopbackTesting } from "../shell/deployment";
import { refusedCloudEndpoint } from "./cloudEndpoint";
import { authStorageKey } from "./cloudSettings";
import type { SecretStorage } from "./secretStorage";

/** The page's client of the cloud database. */
export type CloudClient = SupabaseClient;

/** Where and how the client reaches the cloud. */
interface CloudEndpoint {
  url: string;
  clientKey: string;
  loopbackTesting: boolean;
}

const deployedEndpoint: CloudEndpoint = { url: cloudDatabaseUrl, clientKey: cloudClientKey, loopbackTesting };

/** Creates the client; throws when the deployment's address is not one the page may use. */
export function createCloudClient(secrets: SecretStorage, endpoint: CloudEndpoint = deployedEndpoint): CloudClient {
  const refused = refusedCloudEndpoint(endpoint.url, endpoint.loopbackTesting);
  if (refused !== null) throw new Error(refused);
  const client = createClient(endpoint.url, endpoint.clientKey, {
    auth: {
      persistSession: true,
      storageKey: authStorageKey,
      storage: {
        getItem: (key) => secrets.get(key),
        setItem: (key, value) => secrets.set(key, value),
        removeItem: (key) => secrets.remove(key),
      },
      autoRefreshToken: true,
      // A login never comes from the page's own address.
      detectSessionInUrl: false,
      // One page holds the login; the library's cross-window lock would only make it wait.
      lock: (_name, _acquireTimeout, work) => work(),
    },
  });
  refreshOnlyWithLogin(client);
  return client;
}

/**
 * The library refreshes the login on a ticker that reads the stored login every 30 seconds,
 * from the shell's secret storage, for as long as the page is shown; without a login that wakes
 * the program for nothing. The ticker runs while there is a login, and only then.
 */
function refreshOnlyWithLogin(client: CloudClient): void {
  let ticking: boolean | null = null;
  client.auth.onAuthStateChange((_event, session) => {
    const wanted = session !== null;
    if (wanted === ticking) return;
    ticking = wanted;
    void (wanted ? client.auth.startAutoRefresh() : client.auth.stopAutoRefresh());
  });
}
