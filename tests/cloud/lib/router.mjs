// The one loopback HTTP entry point of the stand-in: records each request, applies the faults
// tests switched on, then hands the request to the module of its prefix ("/auth/v1",
// "/rest/v1", and the prefixes later areas add). The service can be taken down and brought up
// again: down, the port refuses connections, as a cloud out of reach does.
import { createServer } from 'node:http';
import { applyFault } from './faults.mjs';
import { allowCrossOrigin, answerPreflight, checkClientKey } from './gateway.mjs';
import { sendJson } from './http.mjs';

/**
 * routes: [{prefix, clientKey: boolean, handle(request, response, path)}], where `path` is the
 * path after the prefix with its query. faults: a FaultTable. log: an array the requests go to.
 */
export function createEntryPoint({ routes, faults, log, clientKey }) {
  const server = createServer(async (request, response) => {
    const url = new URL(request.url ?? '/', 'http://standin');
    log.push({ method: request.method, path: url.pathname + url.search });
    allowCrossOrigin(request, response);
    if (request.method === 'OPTIONS') {
      answerPreflight(response);
      return;
    }
    try {
      const fault = faults.take(request.method, url.pathname);
      if (fault && (await applyFault(fault, request, response))) return;
      const route = routes.find((entry) => url.pathname === entry.prefix || url.pathname.startsWith(`${entry.prefix}/`));
      if (!route) {
        sendJson(response, 404, { message: `no service under ${url.pathname}` });
        return;
      }
      if (route.clientKey && !checkClientKey(request, response, clientKey)) return;
      await route.handle(request, response, url.pathname.slice(route.prefix.length) + url.search);
    } catch (error) {
      if (response.headersSent) {
        response.destroy(error);
      } else {
        sendJson(response, error.status ?? 500, { message: error.message });
      }
    }
  });
  // Keep-alive connections would outlive a "down" service; they are closed with it.
  server.keepAliveTimeout = 5000;
  return server;
}

/** Listens on 127.0.0.1:port (0: any free port); answers the port. */
export function listen(server, port) {
  return new Promise((done, failed) => {
    const onError = (error) => failed(error);
    server.once('error', onError);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', onError);
      done(server.address().port);
    });
  });
}

/** Stops accepting connections and closes the open ones. */
export function close(server) {
  return new Promise((done) => {
    if (!server.listening) {
      done();
      return;
    }
    server.close(() => done());
    server.closeAllConnections();
  });
}
