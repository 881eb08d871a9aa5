// The signed-in account kept by this window's page. There is no cloud client in the program yet,
// so signing out is all local: the client's own stored session and the stored account go.

/** Where the account is stored, as JSON. */
export const storedSessionKey = "corvela_editor_session";

// The cloud client keeps its session (and the verifier of a sign-in under way) under these.
const cloudClientKeys = ["rq_auth_session", "rq_auth_session-code-verifier"] as const;

function forget(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // A storage out of reach holds nothing this page could still use.
  }
}

/** Signs the account out on this computer. Never fails: the session is already gone from the page. */
export async function signOutAccount(): Promise<void> {
  for (const key of cloudClientKeys) forget(key);
  forget(storedSessionKey);
}
