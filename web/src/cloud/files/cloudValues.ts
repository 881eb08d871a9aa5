// The checks the cloud files client applies to what the service answers: names, paths, times,
// digests, and the subject of an access token.
import { isSha256Hex } from "../mirror/mirrorEntries";
import { contractError } from "./corvelaFilesError";

export { isSha256Hex };

/** The `sub` claim of an access token, or "" when it cannot be read. */
export function jwtSubject(token: unknown): string {
  if (typeof token !== "string") return "";
  const part = token.split(".")[1];
  if (!part) return "";
  try {
    const base64 = part.replace(/-/g, "+").replace(/_/g, "/");
    const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
    const claims: unknown = JSON.parse(
      new TextDecoder().decode(Uint8Array.from(atob(padded), (char) => char.charCodeAt(0))),
    );
    const sub = typeof claims === "object" && claims !== null ? (claims as { sub?: unknown }).sub : undefined;
    return typeof sub === "string" ? sub : "";
  } catch {
    return "";
  }
}

/** Whether a text may name a file or folder of the cloud file store. */
export function isCloudEntryName(name: unknown): name is string {
  return (
    typeof name === "string" && name !== "" && name !== "." && name !== ".." && !/[/\\:\u0000-\u001f\u007f]/.test(name)
  );
}

/** Checks a path relative to the notes root; an unusable one is a contract failure. */
export function checkCloudPath(path: string): void {
  if (path === "" || path.startsWith("/") || path.includes("\\") || !path.split("/").every(isCloudEntryName))
    throw contractError();
}

/** A time of the service in ms since 1970: a number as it is, else its text parsed as a date. */
export function parseCloudTime(value: unknown): number {
  const time = typeof value === "number" ? value : Date.parse(typeof value === "string" ? value : "");
  if (!Number.isFinite(time)) throw contractError();
  return time;
}

/** The value as a JSON object that is not an array. */
export function requireObject(value: unknown): Record<string, unknown> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) throw contractError();
  return value as Record<string, unknown>;
}

/** A non-empty text. */
export function isNonEmptyText(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

/** A parent id as listed or answered: null, missing or a text; anything else breaks the contract. */
export function parentIdOf(value: unknown): string | null {
  if (value === null || value === undefined) return null;
  if (typeof value !== "string") throw contractError();
  return value;
}
