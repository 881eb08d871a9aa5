// For tests: the platform's fetch at the edge, answering each request from recorded answers by
// method and path, and recording what was sent.

/** An answer as the service gave it. */
export interface RecordedAnswer {
  status: number;
  headers?: Record<string, string>;
  /** A JSON body, or the raw bytes of a body. */
  json?: unknown;
  body?: Uint8Array | string;
  /** No answer at all: the request waits until its signal aborts. */
  hang?: boolean;
  /** The answer comes this many milliseconds late, unless the signal aborts first. */
  delayMs?: number;
}

/** Waits `ms` (forever when undefined), failing with the signal's reason if it aborts first. */
function waitOrAbort(ms: number | undefined, signal: AbortSignal | null | undefined): Promise<void> {
  return new Promise((resolve, reject) => {
    const timer = ms === undefined ? undefined : setTimeout(resolve, ms);
    signal?.addEventListener(
      "abort",
      () => {
        clearTimeout(timer);
        reject(signal.reason);
      },
      { once: true },
    );
  });
}

/** One request as it was sent. */
interface SentRequest {
  method: string;
  url: string;
  path: string;
  headers: Record<string, string>;
  redirect?: RequestRedirect;
  json?: unknown;
  /** Multipart fields; a file part with its name, type and content as text. */
  form?: Record<string, string | { name: string; type: string; text: string }>;
}

/** The fake fetch and what it saw. */
interface FakeFetch {
  fetch: typeof fetch;
  sent: SentRequest[];
  /** Answers by "METHOD /path"; a list is answered in turn, its last answer repeating. */
  answers: Map<string, RecordedAnswer | RecordedAnswer[]>;
}

async function readForm(form: FormData): Promise<SentRequest["form"]> {
  const fields: NonNullable<SentRequest["form"]> = {};
  for (const [name, value] of form.entries()) {
    if (typeof value === "string") fields[name] = value;
    else
      fields[name] = { name: value.name, type: value.type, text: new TextDecoder().decode(await value.arrayBuffer()) };
  }
  return fields;
}

/** Makes a fake fetch over recorded answers. */
export function fakeFetch(): FakeFetch {
  const sent: SentRequest[] = [];
  const answers = new Map<string, RecordedAnswer | RecordedAnswer[]>();
  const fake = async (input: RequestInfo | URL, init: RequestInit = {}): Promise<Response> => {
    const url = new URL(input instanceof Request ? input.url : input);
    const method = init.method ?? "GET";
    const request: SentRequest = {
      method,
      url: url.toString(),
      path: url.pathname,
      headers: { ...(init.headers as Record<string, string>) },
    };
    if (init.redirect) request.redirect = init.redirect;
    if (typeof init.body === "string") request.json = JSON.parse(init.body);
    else if (init.body instanceof FormData) request.form = await readForm(init.body);
    sent.push(request);
    if (init.signal?.aborted) throw init.signal.reason;
    const key = `${method} ${url.pathname}`;
    const planned = answers.get(key);
    if (!planned) throw new TypeError(`no recorded answer for ${key}`);
    const answer = Array.isArray(planned) ? (planned.length > 1 ? planned.shift()! : planned[0]!) : planned;
    if (answer.hang || answer.delayMs !== undefined)
      await waitOrAbort(answer.hang ? undefined : answer.delayMs, init.signal);
    const body = answer.json !== undefined ? JSON.stringify(answer.json) : answer.body;
    return new Response(answer.status === 204 ? null : ((body ?? null) as BodyInit | null), {
      status: answer.status,
      headers: answer.headers ?? {},
    });
  };
  return { fetch: fake, sent, answers };
}
