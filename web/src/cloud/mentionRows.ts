// The colleagues a note can mention: the enabled users of an institution, read with the cloud
// client's current login. The editor turns the rows into its mention list and keeps them.
import { getCloudClient } from "./cloudClient";
import { pageOffline } from "./networkState";

const mentionColumns = "id, name, email, photo, avatar_color, role";

/**
 * The rows of `rq_users` with the mention columns whose `enabled` is true and whose
 * `institution_id` is the given one, in the cloud's order; null when the cloud answered an error
 * or no data, or the page is offline (nothing is sent then). A client that cannot be made rejects.
 */
export async function readMentionRows(institutionId: string): Promise<readonly unknown[] | null> {
  if (pageOffline()) return null;
  const client = await getCloudClient();
  const { data, error } = await client
    .from("rq_users")
    .select(mentionColumns)
    .eq("enabled", true)
    .eq("institution_id", institutionId);
  return error || !data ? null : data;
}
