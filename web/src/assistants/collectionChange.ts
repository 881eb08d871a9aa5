// The collection's change channel: its topic, which messages count, and what each channel status
// does to the polling that stands in while the channel is down.
import type { CollectionIdentity } from "./collectionItem";

/** The broadcast event that tells a change. */
export const collectionChangeEvent = "cambio";

/** One change told on the channel. The panel reloads the list; it never applies it itself. */
interface CollectionChange {
  kind: "note" | "link";
  action: "added" | "changed" | "deleted";
  id: string;
}

export function collectionTopic(identity: CollectionIdentity): string {
  return `tessaro:usuario:${identity.userId}`;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** The change a message tells (its `payload`, or the message itself without one), or null. */
export function parseCollectionChange(message: unknown): CollectionChange | null {
  if (!isRecord(message)) return null;
  const change = "payload" in message ? message.payload : message;
  if (!isRecord(change)) return null;
  const { kind, action, id } = change;
  if (kind !== "note" && kind !== "link") return null;
  if (action !== "added" && action !== "changed" && action !== "deleted") return null;
  if (typeof id !== "string" || id === "") return null;
  return { kind, action, id };
}

/**
 * A channel status's effect: joined ("SUBSCRIBED") stops the polling and reloads, so a rejoin
 * catches up; an error or a time-out starts the polling; anything else changes nothing.
 */
export function channelStatusStep(status: string, polling: boolean): { polling: boolean; reload: boolean } {
  if (status === "SUBSCRIBED") return { polling: false, reload: true };
  if (status === "CHANNEL_ERROR" || status === "TIMED_OUT") return { polling: true, reload: false };
  return { polling, reload: false };
}
