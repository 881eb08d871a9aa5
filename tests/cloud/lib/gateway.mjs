// What the service's gateway does in front of every prefix: cross-origin headers for the page
// (it runs on the program's own scheme, so every cloud request is cross-origin) and the check of
// the client key in the "apikey" header.
import { sendJson } from './http.mjs';

const allowedHeaders = [
  'authorization', 'apikey', 'content-type', 'accept', 'accept-profile', 'content-profile', 'prefer', 'range',
  'x-client-info', 'x-supabase-api-version', 'x-retry-count', 'x-corvela-institution-id',
].join(', ');

/** Adds the cross-origin headers to a response. */
export function allowCrossOrigin(request, response) {
  response.setHeader('Access-Control-Allow-Origin', request.headers.origin ?? '*');
  response.setHeader('Vary', 'Origin');
  // The files API's download headers are read by the page, so they must be exposed to it.
  response.setHeader(
    'Access-Control-Expose-Headers',
    'content-range, x-supabase-api-version, content-length, etag, x-content-sha256, x-updated-at',
  );
}

/** Answers a preflight request. */
export function answerPreflight(response) {
  response.writeHead(204, {
    'Access-Control-Allow-Methods': 'GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS',
    'Access-Control-Allow-Headers': allowedHeaders,
    'Access-Control-Max-Age': '600',
  });
  response.end();
}

/** True when the request carries the client key; otherwise answers 401 as the service does. */
export function checkClientKey(request, response, clientKey) {
  const given = request.headers.apikey;
  if (given === undefined) {
    sendJson(response, 401, { message: 'No API key found in request', hint: 'No `apikey` request header or url param was found.' });
    return false;
  }
  if (given !== clientKey) {
    sendJson(response, 401, { message: 'Invalid API key', hint: 'Double check your API key.' });
    return false;
  }
  return true;
}
