// The page's one cloud client, created on first use.
import type { CloudClient } from "./cloudLibrary";
import { pageSecretStorage } from "./secretStorage";

export type { CloudClient } from "./cloudLibrary";

let client: Promise<CloudClient> | null = null;

/**
 * The cloud client. The first call fetches the client library's chunk and creates the client;
 * later calls, and calls made meanwhile, share that promise. A failure stays for the life of the
 * page: a chunk that did not load or an address that was refused will not do better later.
 */
export function getCloudClient(): Promise<CloudClient> {
  client ??= import("./cloudLibrary").then((library) => library.createCloudClient(pageSecretStorage()));
  return client;
}
