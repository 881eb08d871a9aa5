// How the collection and the chat reach the cloud: through the page's one cloud client, which the
// frame hands them (the cloud account's own folder is another view, out of this one's reach).
import type { SupabaseClient } from "@supabase/supabase-js";

/** The page's cloud database client, with its login. */
export type CloudClient = SupabaseClient;

/** Answers the page's one client, loading it on first use. */
export type CloudAccess = () => Promise<CloudClient>;
