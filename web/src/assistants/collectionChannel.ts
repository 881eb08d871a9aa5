// The live list: the owner's private broadcast channel, whose "cambio" messages ask the panel
// to reload, and a slow poll that stands in while the channel is down.
import type { RealtimeChannel } from "@supabase/supabase-js";
import type { CloudAccess, CloudClient } from "./cloudAccess";
import { channelStatusStep, collectionChangeEvent, collectionTopic, parseCollectionChange } from "./collectionChange";
import type { CollectionIdentity } from "./collectionItem";
import { collectionPollMs } from "./collectionTexts";

export interface CollectionChannelOptions {
  /** How often the list is reloaded while the channel is down. */
  pollMs?: number;
}

/**
 * Joins the owner's channel; every valid change message, every rejoin and every poll calls
 * `requestReload`. Answers the function that stops it all: a join still to come does not happen.
 */
export function subscribeCollectionChanges(
  cloud: CloudAccess,
  identity: CollectionIdentity,
  requestReload: () => void,
  { pollMs = collectionPollMs }: CollectionChannelOptions = {},
): () => void {
  let stopped = false;
  let client: CloudClient | null = null;
  let channel: RealtimeChannel | null = null;
  let poll: ReturnType<typeof setInterval> | null = null;

  const setPolling = (on: boolean) => {
    if (on && poll === null) poll = setInterval(requestReload, pollMs);
    if (!on && poll !== null) {
      clearInterval(poll);
      poll = null;
    }
  };

  const join = async () => {
    try {
      client = await cloud();
    } catch (error) {
      console.error("Tessaro: en vivo, no se pudo abrir el canal:", error);
      return;
    }
    try {
      // Without a token the library reads the client's current login, refreshed as it goes.
      await client.realtime.setAuth();
    } catch (error) {
      console.error("Tessaro: en vivo, no se pudo preparar la sesión:", error);
    }
    if (stopped) return;
    channel = client
      .channel(collectionTopic(identity), { config: { private: true } })
      .on("broadcast", { event: collectionChangeEvent }, (message) => {
        if (!stopped && parseCollectionChange(message)) requestReload();
      })
      .subscribe((status) => {
        if (stopped) return;
        const step = channelStatusStep(status, poll !== null);
        setPolling(step.polling);
        if (step.reload) requestReload();
      });
  };

  void join();
  return () => {
    stopped = true;
    setPolling(false);
    if (client && channel) void client.removeChannel(channel);
  };
}
