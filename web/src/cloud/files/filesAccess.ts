// Every request of the files client is made for one account: its identity is fixed when the
// client is made, checked before and after every awaited step, and the access token of each
// request is read afresh from the database client (the account record carries none).
import type { CloudFilesConfig } from "./cloudFilesConfig";
import type { CloudDatabaseClient } from "./cloudTables";
import { jwtSubject } from "./cloudValues";
import { contractError, CorvelaFilesError } from "./corvelaFilesError";
import { TimeLimits, untilAborted } from "./timeLimits";

/** The part of an account session the files client reads. */
export interface FilesAccount {
  teacherId: string;
  institutionId: string | null;
  /** The cloud login's user id: which login the account belongs to. */
  authId: string;
}

/** The ports through which the client reaches the signed-in account. */
export interface FilesAccessPorts {
  /** The account the page holds now, or null. */
  getCorvelaSession: () => FilesAccount | null;
  /** The one cloud database client of the page. */
  getSupabase: () => CloudDatabaseClient | Promise<CloudDatabaseClient>;
  fetch: typeof fetch;
  isOnline: () => boolean;
}

/** The fixed identity of a client. */
interface FilesIdentity {
  teacherId: string;
  institutionId: string;
  authId: string;
}

/** A request's access: the database client and the current access token. */
interface Access {
  client: CloudDatabaseClient;
  token: string;
}

/** The identity of a client made for an account. */
export function identityOf(account: FilesAccount): FilesIdentity {
  return {
    teacherId: account.teacherId ?? "",
    institutionId: account.institutionId ?? "",
    authId: account.authId ?? "",
  };
}

/** The checks and the request sender of one client. */
export class FilesAccess {
  constructor(
    private readonly identity: FilesIdentity,
    private readonly config: CloudFilesConfig,
    private readonly ports: FilesAccessPorts,
    /** The time limits of the client's operations, whose signals the requests carry. */
    readonly limits: TimeLimits = new TimeLimits(),
  ) {}

  get institutionId(): string {
    return this.identity.institutionId;
  }

  get teacherId(): string {
    return this.identity.teacherId;
  }

  /** Fails when the call was aborted, the account changed or the page is offline. */
  checkIdentity(signal: AbortSignal): void {
    if (signal.aborted) throw signal.reason;
    const { authId, teacherId, institutionId } = this.identity;
    if (!authId || !teacherId || !institutionId) throw new CorvelaFilesError("session");
    const current = this.ports.getCorvelaSession();
    if (
      !current ||
      current.teacherId !== teacherId ||
      current.institutionId !== institutionId ||
      current.authId !== authId
    ) {
      throw new CorvelaFilesError("session");
    }
    if (!this.ports.isOnline()) throw new CorvelaFilesError("offline");
  }

  /** The database client and the login's current access token. */
  async currentAccess(signal: AbortSignal): Promise<Access> {
    this.checkIdentity(signal);
    const client = await untilAborted(Promise.resolve(this.ports.getSupabase()), signal);
    this.checkIdentity(signal);
    // Reading the login may refresh it over the network, without a signal of its own.
    const { data, error } = await untilAborted(client.auth.getSession(), signal);
    this.checkIdentity(signal);
    const login = data?.session;
    const token = login?.access_token;
    if (
      error ||
      typeof token !== "string" ||
      token === "" ||
      login?.user?.id !== this.identity.authId ||
      jwtSubject(token) !== this.identity.authId
    ) {
      throw new CorvelaFilesError("session");
    }
    return { client, token };
  }

  /** The two headers every request carries. */
  headersFor(token: string): Record<string, string> {
    return { Authorization: `Bearer ${token}`, [this.config.institutionHeader]: this.identity.institutionId };
  }

  /**
   * Sends one request of the files API, redirects refused; a status outside 2xx fails with "http"
   * and that status.
   */
  async apiRequest(
    path: string,
    init: { method: string; body?: BodyInit; json?: unknown; sending?: number },
    signal: AbortSignal,
  ): Promise<Response> {
    const { token } = await this.currentAccess(signal);
    const base = new URL(this.config.baseUrl);
    const url = new URL(path, base);
    if (url.origin !== base.origin) throw contractError();
    const headers: Record<string, string> = this.headersFor(token);
    let body = init.body;
    if (init.json !== undefined) {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(init.json);
    }
    if (init.sending !== undefined) this.limits.sending(signal, init.sending);
    const response = await this.ports.fetch(url.toString(), {
      method: init.method,
      headers,
      ...(body !== undefined ? { body } : {}),
      redirect: "error",
      signal,
    });
    this.limits.progress(signal);
    try {
      this.checkIdentity(signal);
    } catch (error) {
      void response.body?.cancel().catch(() => undefined);
      throw error;
    }
    if (response.status < 200 || response.status > 299) {
      void response.body?.cancel().catch(() => undefined);
      throw new CorvelaFilesError("http", response.status);
    }
    return response;
  }
}
