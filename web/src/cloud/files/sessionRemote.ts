// The remote side the frame hands to the mirror controller: a files client for the signed-in
// account, which refuses every call once the store holds another account.
import type { AccountSession } from "../../documents/editorState";
import { notify } from "../../documents/pageNotices";
import { getCloudClient } from "../cloudClient";
import { isTooDeep } from "../mirror/copyPaths";
import type { EntryKind } from "../mirror/mirrorEntries";
import { tooDeepNotice } from "../mirror/mirrorNotices";
import { createCloudFilesClient, type CloudFilesClient } from "./cloudFilesClient";
import type { CloudDatabaseClient } from "./cloudTables";

/** The notice for a cloud name or path the listing leaves out. */
export const ignoredCloudEntryNotice =
  "Hay archivos en Corvela que no pertenecen a las notas ni sus adjuntos. Se conservaron en Corvela; las otras notas se siguen copiando.";

/** What to say of a cloud name or path the listing leaves out: a folder too deep is named. */
export function ignoredEntryNotice(text: string, kind?: EntryKind): string {
  // The listing never goes below a folder it refused, so a folder too deep is the first one below the deepest level.
  return kind === "folder" && isTooDeep(text.split("/"), kind) ? tooDeepNotice(text) : ignoredCloudEntryNotice;
}

/** What the frame gives: the store's current account and the page's one cloud database client. */
export interface SessionRemotePorts {
  currentSession: () => AccountSession | null;
  getCloudClient: () => CloudDatabaseClient | Promise<CloudDatabaseClient>;
}

/**
 * `remoteForSession` of `startMirror`: one files client per binding, telling of what its listing
 * leaves out through `tell` (the mirror's notices, which say one text once, not once a name).
 */
export function filesRemoteForSession(
  ports: SessionRemotePorts,
): (session: AccountSession, tell?: (text: string) => void) => CloudFilesClient {
  return (session, tell = notify) =>
    createCloudFilesClient(session, undefined, {
      getCorvelaSession: ports.currentSession,
      getSupabase: ports.getCloudClient,
      onIgnored: (text, kind) => tell(ignoredEntryNotice(text, kind)),
    });
}

/** The page's one cloud client, as the files client reads it. */
export async function pageCloudTables(): Promise<CloudDatabaseClient> {
  // The library's client has every member the port names (the page's cloud tests run it), but
  // tsc cannot compare its deeply generic query builders with the port: it is taken as the port.
  // eslint-disable-next-line @typescript-eslint/no-unnecessary-type-assertion -- without it tsc gives up (TS2589)
  return (await getCloudClient()) as unknown as CloudDatabaseClient;
}
