// What the files client uses of the cloud database client: the current login, and table reads
// with chosen columns, equality and greater-than filters, an order, a limit, extra headers, an
// abort signal and the library's own retry switched off.

/** An error of a table read. */
export interface TableError {
  code?: unknown;
  message?: unknown;
}

/** A table read under construction; awaiting it sends it. */
export interface RowQuery extends PromiseLike<{ data: unknown; error: TableError | null }> {
  eq(column: string, value: string): RowQuery;
  gt(column: string, value: string): RowQuery;
  order(column: string, options: { ascending: boolean }): RowQuery;
  limit(count: number): RowQuery;
  setHeader(name: string, value: string): RowQuery;
  abortSignal(signal: AbortSignal): RowQuery;
  retry(enabled: boolean): RowQuery;
}

/** The current login as the database client keeps it. */
export interface CloudLogin {
  access_token?: unknown;
  user?: { id?: unknown } | null;
}

/** The cloud database client, as far as the files client uses it. */
export interface CloudDatabaseClient {
  auth: { getSession(): Promise<{ data: { session: CloudLogin | null } | null; error: unknown }> };
  from(table: string): { select(columns: string): RowQuery };
}
