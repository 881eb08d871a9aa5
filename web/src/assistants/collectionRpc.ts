// The collection's remote procedures, called with the cloud client's current login. Every
// failure becomes a `CollectionError` with the cloud's message and code.
import type { CloudAccess } from "./cloudAccess";
import {
  CollectionError,
  normalizeCollectionItem,
  sortNewestFirst,
  type CollectionIdentity,
  type CollectionItem,
} from "./collectionItem";

/** Calls a procedure by name; answers its data or throws a `CollectionError`. */
async function callCollectionRpc<T>(cloud: CloudAccess, name: string, params?: Record<string, unknown>): Promise<T> {
  const client = await cloud();
  const answer = await client.rpc(name, params);
  if (answer.error) throw new CollectionError(answer.error.message || name, answer.error.code ?? "");
  return answer.data as T;
}

const institutionParam = (identity: CollectionIdentity): string | null =>
  identity.institutionId === "" ? null : identity.institutionId;

function firstRow<T>(data: unknown): T | null {
  return Array.isArray(data) && data.length > 0 ? (data[0] as T) : null;
}

/** The owner of the signed-in login's collection, or null when the cloud names none. */
export async function fetchCollectionIdentity(cloud: CloudAccess): Promise<CollectionIdentity | null> {
  const row = firstRow<{ user_id?: string | null; institution_id?: string | null }>(
    await callCollectionRpc<unknown>(cloud, "tessaro_yo"),
  );
  if (!row?.user_id) return null;
  return { userId: row.user_id, institutionId: row.institution_id ?? "" };
}

/** Every item of the collection, newest first. */
export async function listCollection(cloud: CloudAccess, identity: CollectionIdentity): Promise<CollectionItem[]> {
  const rows = await callCollectionRpc<CollectionItem[] | null>(cloud, "tessaro_listar", {
    p_institution_id: institutionParam(identity),
  });
  return sortNewestFirst((rows ?? []).map(normalizeCollectionItem));
}

/** Adds a text (the cloud decides whether it is a note or a link); answers the new item, if told. */
export async function addCollectionItem(
  cloud: CloudAccess,
  text: string,
  identity: CollectionIdentity,
): Promise<CollectionItem | null> {
  const row = firstRow<CollectionItem>(
    await callCollectionRpc<unknown>(cloud, "tessaro_agregar", {
      p_texto: text.trim(),
      p_institution_id: institutionParam(identity),
    }),
  );
  return row ? normalizeCollectionItem(row) : null;
}

/** Saves a note's text, or a link's title and address (an empty address is sent as none). */
export async function editCollectionItem(
  cloud: CloudAccess,
  item: Pick<CollectionItem, "id" | "kind">,
  text: string,
  url: string,
): Promise<CollectionItem | null> {
  const row = firstRow<CollectionItem>(
    await callCollectionRpc<unknown>(cloud, "tessaro_editar", {
      p_id: item.id,
      p_texto: text,
      p_url: item.kind === "link" && url !== "" ? url : null,
    }),
  );
  return row ? normalizeCollectionItem(row) : null;
}

export async function deleteCollectionItem(cloud: CloudAccess, id: string): Promise<void> {
  await callCollectionRpc<unknown>(cloud, "tessaro_borrar", { p_id: id });
}
