// Signing in to the cloud, restoring the account at start, signing out. None of these fails to
// its caller: failures become a result with a message, or null.
import { accountFromProfile, loadStoredSession, storeSession, type AccountSession } from "./accountRecord";
import { explainAuthError } from "./authErrors";
import { getCloudClient } from "./cloudClient";
import { authStorageKey, codeVerifierKey } from "./cloudSettings";
import { offlineText, pageOffline } from "./networkState";
import { loadProfile } from "./profileQuery";
import { pageSecretStorage } from "./secretStorage";

export { loadStoredSession, storedSessionKey, storeSession, type AccountSession } from "./accountRecord";

/** The answer of `signIn`. */
export interface SignInResult {
  ok: boolean;
  /** Text for the user. */
  message: string;
  /** Present only when `ok`. */
  session?: AccountSession;
}

// The library's name for a request that did not reach the service or met a server failure.
const retryableAuthError = "AuthRetryableFetchError";

const noProfileText = "Tu cuenta no tiene un perfil de Corvela configurado.";

const messageOf = (error: unknown): string | undefined =>
  error instanceof Error ? error.message : typeof error === "string" ? error : undefined;

/**
 * The record of a login from its profile, stored as it is built; null when the profile cannot
 * be found or loaded (nothing is stored or removed then). The query runs as the client's current
 * login; the record keeps no token of it.
 */
export async function buildAccountSession(authUserId: string): Promise<AccountSession | null> {
  const client = await getCloudClient();
  const { data, error } = await loadProfile(client, authUserId);
  const row = error === null ? data?.[0] : undefined;
  if (!row) return null;
  const session = accountFromProfile(row, authUserId);
  storeSession(session);
  return session;
}

/** Signs in with e-mail and password, dropping the client's earlier login first. */
export async function signIn(email: string, password: string): Promise<SignInResult> {
  if (pageOffline()) return { ok: false, message: offlineText };
  try {
    const client = await getCloudClient();
    try {
      await client.auth.signOut({ scope: "local" });
    } catch {
      // The earlier login goes with the next one anyway.
    }
    const { data, error } = await client.auth.signInWithPassword({ email, password });
    if (error || !data.session) return { ok: false, message: explainAuthError(error?.message) };
    const session = await buildAccountSession(data.session.user.id);
    if (session === null) return { ok: false, message: noProfileText };
    return { ok: true, message: "Sesión iniciada", session };
  } catch (error) {
    return { ok: false, message: explainAuthError(messageOf(error)) };
  }
}

/**
 * The account to show at start: offline the stored record (its login cannot be checked); online
 * the record of the client's current login, or null without one (the stored record goes too).
 * Null also when the profile cannot be loaded or the cloud cannot be reached; the stored record
 * stays then, for the next start.
 */
export async function restoreSession(): Promise<AccountSession | null> {
  if (pageOffline()) return loadStoredSession();
  try {
    const client = await getCloudClient();
    const { data, error } = await client.auth.getSession();
    const login = data.session;
    if (login) return await buildAccountSession(login.user.id);
    // A refresh that could not reach the cloud says nothing about the login: keep the record.
    if (error?.name === retryableAuthError) return null;
    storeSession(null);
    return null;
  } catch {
    return null;
  }
}

async function forgetLogin(): Promise<void> {
  const secrets = pageSecretStorage();
  for (const key of [authStorageKey, codeVerifierKey]) {
    try {
      await secrets.remove(key);
    } catch {
      // Nothing more can be done for a storage out of reach.
    }
  }
}

// The web view's local storage must never hold a login: drop any copy found there.
function scrubLocalStorage(): void {
  for (const key of [authStorageKey, codeVerifierKey]) {
    try {
      window.localStorage.removeItem(key);
    } catch {
      // A storage out of reach holds nothing this page could still use.
    }
  }
}

/** Signs the account out on this computer. Never fails: the account is gone from the page at once. */
export async function signOutAccount(): Promise<void> {
  storeSession(null);
  scrubLocalStorage();
  try {
    const client = await getCloudClient();
    const { error } = await client.auth.signOut({ scope: "local" });
    if (error) await forgetLogin();
  } catch {
    await forgetLogin();
  }
}
