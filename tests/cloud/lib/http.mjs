// Small helpers for the stand-in's HTTP handlers.
import { STATUS_CODES } from 'node:http';

/** The request's body, at most `limit` bytes. */
export async function readBytes(request, limit = 8 * 1024 * 1024) {
  const chunks = [];
  let size = 0;
  for await (const chunk of request) {
    size += chunk.length;
    if (size > limit) throw Object.assign(new Error('request body too large'), { status: 413 });
    chunks.push(chunk);
  }
  return Buffer.concat(chunks);
}

/** The request's body as text, at most `limit` bytes. */
export async function readBody(request, limit = 8 * 1024 * 1024) {
  return (await readBytes(request, limit)).toString('utf8');
}

/** The request's JSON body; an empty body is an empty object. */
export async function readJson(request) {
  const text = await readBody(request);
  if (text.trim() === '') return {};
  try {
    return JSON.parse(text);
  } catch {
    throw Object.assign(new Error('the body is not JSON'), { status: 400 });
  }
}

/** Answers `value` as JSON with `status` and any extra headers. */
export function sendJson(response, status, value, headers = {}) {
  const text = JSON.stringify(value);
  response.writeHead(status, {
    'Content-Type': 'application/json; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    ...headers,
  });
  response.end(text);
}

/** The bearer token of the Authorization header, or null. */
export function bearerToken(request) {
  const header = request.headers.authorization;
  const match = typeof header === 'string' ? /^Bearer\s+(\S+)\s*$/i.exec(header) : null;
  return match ? match[1] : null;
}

/**
 * Answers on a bare socket (a WebSocket upgrade that is refused) and closes it: `body` is sent as
 * JSON unless it is a text.
 */
export function answerOnSocket(socket, status, body, headers = {}) {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  const all = {
    'Content-Type': `${typeof body === 'string' ? 'text/plain' : 'application/json'}; charset=utf-8`,
    ...headers,
    'Content-Length': Buffer.byteLength(text),
    Connection: 'close',
  };
  const lines = [`HTTP/1.1 ${status} ${STATUS_CODES[status] ?? 'Status'}`, ...Object.entries(all).map(([name, value]) => `${name}: ${value}`)];
  socket.end(`${lines.join('\r\n')}\r\n\r\n${text}`);
}
