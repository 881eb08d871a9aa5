// The settings of the page's cloud client beside the deployment's address and key.

/** Where the client library keeps its login, in the page's secret storage. */
export const authStorageKey = "rq_auth_session";

/** The key the library keeps beside the login while a sign-in with a code is under way. */
export const codeVerifierKey = `${authStorageKey}-code-verifier`;
