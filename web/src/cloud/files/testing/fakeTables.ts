// For tests: the cloud database client as the files client uses it, over rows in memory. It
// filters, orders and limits as the table service does, records every query, and can change
// the rows between two pages of one listing.
import type { CloudDatabaseClient, CloudLogin, RowQuery, TableError } from "../cloudTables";

/** A row of a table. */
export type Row = Record<string, unknown>;

/** One query as it was sent. */
interface RecordedQuery {
  table: string;
  select: string;
  eq: Array<[string, string]>;
  gt?: [string, string];
  order?: string;
  limit?: number;
  headers: Record<string, string>;
  retry?: boolean;
  signal?: AbortSignal;
}

/** The fake database client. */
export class FakeTables implements CloudDatabaseClient {
  readonly tables: Record<string, Row[]> = { rq_files: [], rq_folders: [] };
  readonly queries: RecordedQuery[] = [];
  /** The login the client holds; null when signed out. */
  login: CloudLogin | null = null;
  /** Answers the next query of a table with this error instead. */
  failNext: Record<string, TableError> = {};
  /** Called before each query is answered (to change the rows between pages). */
  beforeAnswer?: (query: RecordedQuery) => void;
  /** Pretends the service ignores the key filter. */
  ignoreKey = false;

  readonly auth = {
    getSession: async () => ({ data: { session: this.login }, error: null }),
  };

  from(table: string): { select(columns: string): RowQuery } {
    return { select: (columns) => this.query({ table, select: columns, eq: [], headers: {} }) };
  }

  private query(recorded: RecordedQuery): RowQuery {
    const chain: RowQuery = {
      eq: (column, value) => (recorded.eq.push([column, value]), chain),
      gt: (column, value) => ((recorded.gt = [column, value]), chain),
      order: (column) => ((recorded.order = column), chain),
      limit: (count) => ((recorded.limit = count), chain),
      setHeader: (name, value) => ((recorded.headers[name] = value), chain),
      abortSignal: (signal) => ((recorded.signal = signal), chain),
      retry: (enabled) => ((recorded.retry = enabled), chain),
      then: (resolve, reject) =>
        Promise.resolve()
          .then(() => this.answer(recorded))
          .then(resolve, reject),
    };
    return chain;
  }

  private answer(recorded: RecordedQuery): { data: unknown; error: TableError | null } {
    this.queries.push(recorded);
    this.beforeAnswer?.(recorded);
    const failure = this.failNext[recorded.table];
    if (failure) {
      delete this.failNext[recorded.table];
      return { data: null, error: failure };
    }
    let rows = (this.tables[recorded.table] ?? []).filter((row) =>
      recorded.eq.every(([column, value]) => row[column] === value),
    );
    if (recorded.gt && !this.ignoreKey) {
      const [column, value] = recorded.gt;
      rows = rows.filter((row) => String(row[column]) > value);
    }
    if (recorded.order)
      rows = [...rows].sort((a, b) => (String(a[recorded.order!]) < String(b[recorded.order!]) ? -1 : 1));
    if (recorded.limit !== undefined) rows = rows.slice(0, recorded.limit);
    const columns = recorded.select.split(",");
    return {
      data: rows.map((row) =>
        Object.fromEntries(columns.filter((column) => column in row).map((column) => [column, row[column]])),
      ),
      error: null,
    };
  }
}
