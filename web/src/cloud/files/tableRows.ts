// Reads the account's rows of a listing table. Pages go by key: ordered by id, each page starts
// after the last id seen, so rows that change between pages are neither skipped nor repeated,
// which with pages by offset could make a file look gone from the cloud.
import type { ListingColumns } from "./cloudFilesConfig";
import { contractError, CorvelaFilesError } from "./corvelaFilesError";
import { isNonEmptyText } from "./cloudValues";
import type { FilesAccess } from "./filesAccess";
import type { RowQuery, TableError } from "./cloudTables";

/** A listed row. */
export type TableRow = Record<string, unknown>;

/** The selection of a listing table: its column names joined by commas. */
function selectionOf(columns: ListingColumns): string {
  return [
    "id",
    columns.name,
    columns.parent,
    ...(columns.updatedAt ? [columns.updatedAt] : []),
    ...(columns.sha256 ? [columns.sha256] : []),
  ].join(",");
}

function queryError(error: TableError): CorvelaFilesError {
  const status = Number(error.code);
  return new CorvelaFilesError("http", Number.isFinite(status) ? status : 0);
}

function checkedRows(data: unknown): TableRow[] {
  if (!Array.isArray(data)) throw contractError();
  for (const row of data) if (typeof row !== "object" || row === null || Array.isArray(row)) throw contractError();
  return data as TableRow[];
}

/** One filtered read of the account's rows, with the request's own headers and signal. */
async function readRows(
  access: FilesAccess,
  table: string,
  columns: ListingColumns,
  category: string,
  signal: AbortSignal,
  shape: (query: RowQuery) => RowQuery,
): Promise<TableRow[]> {
  const { client, token } = await access.currentAccess(signal);
  let query = client
    .from(table)
    .select(selectionOf(columns))
    .eq(columns.institution, access.institutionId)
    .eq(columns.category, category)
    .eq(columns.owner, access.teacherId);
  query = shape(query);
  for (const [name, value] of Object.entries(access.headersFor(token))) query = query.setHeader(name, value);
  const { data, error } = await query.retry(false).abortSignal(signal);
  access.limits.progress(signal);
  access.checkIdentity(signal);
  if (error) throw queryError(error);
  return checkedRows(data);
}

/** Every row of the table that belongs to the account, page after page. */
export async function listAllRows(
  access: FilesAccess,
  table: string,
  columns: ListingColumns,
  category: string,
  pageSize: number,
  signal: AbortSignal,
): Promise<TableRow[]> {
  const rows: TableRow[] = [];
  const seen = new Set<string>();
  let after: string | null = null;
  for (;;) {
    const from = after;
    const page = await readRows(access, table, columns, category, signal, (query) =>
      (from === null ? query : query.gt("id", from)).order("id", { ascending: true }).limit(pageSize),
    );
    for (const row of page) {
      // A row met again means the pages do not follow the key; going on could never end.
      if (!isNonEmptyText(row.id) || seen.has(row.id)) throw contractError();
      seen.add(row.id);
      rows.push(row);
    }
    if (page.length < pageSize) return rows;
    after = page[page.length - 1]!.id as string;
  }
}

/** The account's rows of the table that lie in one folder, at most `limit` of them. */
export function rowsInFolder(
  access: FilesAccess,
  table: string,
  columns: ListingColumns,
  category: string,
  folderId: string,
  limit: number,
  signal: AbortSignal,
): Promise<TableRow[]> {
  return readRows(access, table, columns, category, signal, (query) => query.eq(columns.parent, folderId).limit(limit));
}

/** The rows of the table with one id (the account's own only). */
export function rowsWithId(
  access: FilesAccess,
  table: string,
  columns: ListingColumns,
  category: string,
  id: string,
  signal: AbortSignal,
): Promise<TableRow[]> {
  return readRows(access, table, columns, category, signal, (query) => query.eq("id", id));
}
