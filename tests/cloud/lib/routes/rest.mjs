// The table API under /rest/v1: PostgREST behind the gateway. A request that carries the client
// key as its bearer (the client library does so while nobody is signed in) is let through as the
// anonymous role, with a token the stand-in signs for it, as the real gateway does for a
// publishable key; a signed-in request keeps its own token, which PostgREST checks.
import { request as httpRequest } from 'node:http';
import { bearerToken, sendJson } from '../http.mjs';
import { signToken } from '../tokens.mjs';

const hopByHop = new Set(['connection', 'keep-alive', 'proxy-connection', 'transfer-encoding', 'upgrade', 'host']);

function forwardHeaders(source) {
  const headers = {};
  for (const [name, value] of Object.entries(source)) if (!hopByHop.has(name)) headers[name] = value;
  return headers;
}

/** The /rest/v1 route. `postgrestSocket`: the Unix socket PostgREST listens on. */
export function restRoute({ postgrestSocket, settings, clientKey }) {
  return {
    prefix: '/rest/v1',
    clientKey: true,
    handle(request, response, path) {
      const headers = forwardHeaders(request.headers);
      const bearer = bearerToken(request);
      if (bearer === null || bearer === clientKey) {
        headers.authorization = `Bearer ${signToken({ role: 'anon', exp: Math.floor(Date.now() / 1000) + 60 }, settings.jwtSecret)}`;
      }
      return new Promise((done) => {
        const upstream = httpRequest({ socketPath: postgrestSocket, method: request.method, path: path || '/', headers }, (answer) => {
          response.writeHead(answer.statusCode ?? 502, forwardHeaders(answer.headers));
          answer.pipe(response);
          answer.on('end', done);
          answer.on('error', () => { response.destroy(); done(); });
        });
        upstream.on('error', (error) => {
          if (!response.headersSent) sendJson(response, 502, { message: `the table service is not answering: ${error.message}` });
          else response.destroy();
          done();
        });
        request.pipe(upstream);
      });
    },
  };
}
