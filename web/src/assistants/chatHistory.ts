// The notes chat's conversation in the cloud table notes_chat_messages, per owner and
// institution, read and written with the cloud client's current login.
import type { CloudAccess } from "./cloudAccess";
import { CollectionError, type CollectionIdentity } from "./collectionItem";
import type { ChatMessage } from "./chatMessages";

const table = "notes_chat_messages";

// A profile without an institution keeps its rows with none: "" is not an id the table holds.
const institutionOf = (identity: CollectionIdentity): string | null =>
  identity.institutionId === "" ? null : identity.institutionId;

/** The stored conversation, oldest first; only the person's and the assistant's messages. */
export async function loadChatHistory(cloud: CloudAccess, identity: CollectionIdentity): Promise<ChatMessage[]> {
  const client = await cloud();
  const institution = institutionOf(identity);
  const query = client.from(table).select("id, role, content, created_at").eq("teacher_id", identity.userId);
  const filtered = institution === null ? query.is("institution_id", null) : query.eq("institution_id", institution);
  const { data, error } = await filtered.order("created_at", { ascending: true });
  if (error) throw new CollectionError(error.message || table, error.code ?? "");
  return ((data ?? []) as ChatMessage[]).filter((row) => row.role === "user" || row.role === "assistant");
}

/** Stores one message; the cloud gives it its id and time. */
export async function saveChatMessage(
  cloud: CloudAccess,
  identity: CollectionIdentity,
  role: ChatMessage["role"],
  content: string,
): Promise<void> {
  const client = await cloud();
  const { error } = await client
    .from(table)
    .insert({ teacher_id: identity.userId, institution_id: institutionOf(identity), role, content });
  if (error) throw new CollectionError(error.message || table, error.code ?? "");
}
