// The profile of a cloud login: its first rq_users row joined with its institution.
import type { CloudClient } from "./cloudClient";
import type { ProfileRow } from "./accountRecord";

/** The waits between profile queries that answered an error: at most four queries. */
const profileRetryDelaysMs = [500, 1000, 2000] as const;

const profileColumns = "id, institution_id, name, email, role, photo, rq_institutions!inner(name)";

/** One answer of the profile query. */
interface ProfileAnswer {
  data: ProfileRow[] | null;
  error: { message: string } | null;
}

async function queryOnce(client: CloudClient, authUserId: string): Promise<ProfileAnswer> {
  try {
    const { data, error } = await client
      .from("rq_users")
      .select(profileColumns)
      .eq("auth_id", authUserId)
      .order("created_at", { ascending: true })
      .limit(1)
      .retry(false);
    return { data: data ?? null, error };
  } catch (error) {
    return { data: null, error: { message: error instanceof Error ? error.message : String(error) } };
  }
}

const wait = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/**
 * Queries the login's profile. An answer without an error is final, also an empty one; after
 * an error the query is tried again after each of `profileRetryDelaysMs`, and the last answer is
 * final whatever it holds.
 */
export async function loadProfile(client: CloudClient, authUserId: string): Promise<ProfileAnswer> {
  let answer = await queryOnce(client, authUserId);
  for (const delay of profileRetryDelaysMs) {
    if (answer.error === null) break;
    await wait(delay);
    answer = await queryOnce(client, authUserId);
  }
  return answer;
}
