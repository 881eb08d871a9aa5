// The switches that tests use to make the cloud misbehave. A fault matches requests by method
// (any when absent) and by the start of the path; the first matching fault applies, and one
// with `times` applies that many times and is then forgotten. WebSocket upgrades (the realtime
// connection, "GET /realtime/v1/websocket") are matched and refused alike.
//
//   status     answer this status (with `body`, JSON or text, and `headers`) instead of the service
//   headers    without `status`: the service answers, with these headers set over its own (a
//              header given as null is left out), e.g. a download's digest or time made wrong
//   delayMs    wait this long first; with nothing else the service then answers as usual
//   malformed  answer 200 with a JSON content type and a body cut short
//   drop       close the connection without an answer

import { answerOnSocket } from './http.mjs';

const knownKeys = new Set(['method', 'path', 'status', 'body', 'headers', 'delayMs', 'malformed', 'drop', 'times']);

/** Checks a fault from a test and answers it with its defaults filled in. */
export function checkFault(fault) {
  if (typeof fault !== 'object' || fault === null || Array.isArray(fault)) throw new Error('a fault is an object');
  for (const key of Object.keys(fault)) if (!knownKeys.has(key)) throw new Error(`unknown fault setting "${key}"`);
  if (typeof fault.path !== 'string' || !fault.path.startsWith('/')) throw new Error('a fault needs a "path" that starts with "/"');
  if (fault.status !== undefined && !(Number.isInteger(fault.status) && fault.status >= 100 && fault.status <= 599)) {
    throw new Error('"status" must be an HTTP status');
  }
  if (fault.delayMs !== undefined && !(Number.isFinite(fault.delayMs) && fault.delayMs >= 0)) throw new Error('"delayMs" must be a number of ms');
  if (fault.times !== undefined && !(Number.isInteger(fault.times) && fault.times > 0)) throw new Error('"times" must be a positive whole number');
  if (fault.headers !== undefined && (typeof fault.headers !== 'object' || fault.headers === null || Array.isArray(fault.headers))) {
    throw new Error('"headers" must be an object of header names and values');
  }
  const effects = ['status', 'headers', 'malformed', 'drop', 'delayMs'].filter((key) => fault[key] !== undefined && fault[key] !== false);
  if (effects.length === 0) throw new Error('a fault needs one of "status", "headers", "delayMs", "malformed" or "drop"');
  return { ...fault, method: fault.method?.toUpperCase() };
}

export class FaultTable {
  #faults = [];

  add(fault) {
    this.#faults.push(checkFault(fault));
    return this.#faults.length;
  }

  clear() {
    this.#faults = [];
  }

  /** The fault for this request, counted as used, or null. */
  take(method, path) {
    const index = this.#faults.findIndex(
      (fault) => (fault.method === undefined || fault.method === method) && path.startsWith(fault.path),
    );
    if (index < 0) return null;
    const fault = this.#faults[index];
    if (fault.times !== undefined) {
      fault.times -= 1;
      if (fault.times === 0) this.#faults.splice(index, 1);
    }
    return fault;
  }
}

/**
 * Applies a fault to a request; answers true when the fault answered it (or dropped it), false
 * when the request goes on to the service (a delay, or headers set over the service's answer).
 */
export async function applyFault(fault, request, response) {
  if (fault.delayMs) await new Promise((done) => setTimeout(done, fault.delayMs));
  if (fault.drop) {
    request.socket.destroy();
    return true;
  }
  if (fault.malformed) {
    response.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
    response.end('{"id": "');
    return true;
  }
  if (fault.status !== undefined) {
    const body = fault.body ?? { message: `fault injected by the test: ${fault.status}` };
    const text = typeof body === 'string' ? body : JSON.stringify(body);
    response.writeHead(fault.status, {
      'Content-Type': typeof body === 'string' ? 'text/plain; charset=utf-8' : 'application/json; charset=utf-8',
      ...fault.headers,
    });
    response.end(text);
    return true;
  }
  if (fault.headers !== undefined) overrideHeaders(response, fault.headers);
  return false;
}

// The service's own headers go out with the fault's set over them.
function overrideHeaders(response, headers) {
  const writeHead = response.writeHead.bind(response);
  response.writeHead = (status, ...rest) => {
    const given = rest.find((value) => typeof value === 'object' && value !== null) ?? {};
    const merged = { ...response.getHeaders(), ...given };
    for (const [name, value] of Object.entries(headers)) {
      for (const key of Object.keys(merged)) if (key.toLowerCase() === name.toLowerCase()) delete merged[key];
      response.removeHeader(name);
      if (value !== null) merged[name] = value;
    }
    return writeHead(status, merged);
  };
}

/** Applies a fault to a WebSocket upgrade; answers true when the fault refused it. */
export async function applyUpgradeFault(fault, socket) {
  if (fault.delayMs) await new Promise((done) => setTimeout(done, fault.delayMs));
  if (fault.drop) {
    socket.destroy();
    return true;
  }
  if (fault.malformed) {
    socket.end('HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{"id": "');
    return true;
  }
  if (fault.status !== undefined) {
    answerOnSocket(socket, fault.status, fault.body ?? { message: `fault injected by the test: ${fault.status}` }, fault.headers);
    return true;
  }
  return false;
}
