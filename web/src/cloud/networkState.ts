// Whether the page can reach the cloud at all: every cloud request is refused before it is sent
// while the platform reports the page offline.

/** What the user reads when the page is offline or the cloud cannot be reached. */
export const offlineText = "Sin conexión a internet.";

/** True when the platform reports the page as offline (its online flag is false). */
export function pageOffline(): boolean {
  return typeof navigator !== "undefined" && navigator.onLine === false;
}
