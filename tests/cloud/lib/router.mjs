// The one loopback HTTP entry point of the stand-in: records each request, applies the faults
// tests switched on, then hands the request to the module of its prefix ("/auth/v1",
// "/rest/v1", "/workspace/archivos", "/realtime/v1", and those later areas add); WebSocket
// upgrades go the same way to the prefix's `upgrade`. The service can be taken down and brought up
// again: down, the port refuses connections, as a cloud out of reach does.
import { createServer } from 'node:http';
import { applyFault, applyUpgradeFault } from './faults.mjs';
import { allowCrossOrigin, answerPreflight, checkClientKey } from './gateway.mjs';
import { answerOnSocket, sendJson } from './http.mjs';

/**
 * routes: [{prefix, clientKey: boolean, handle(request, response, path), upgrade?(request,
 * socket, head, path)}], where `path` is the path after the prefix with its query; `upgrade`
 * takes the WebSocket upgrades of its prefix. faults: a FaultTable. log: an array the requests
 * go to.
 */
export function createEntryPoint({ routes, faults, log, clientKey }) {
  const routeOf = (pathname) => routes.find((entry) => pathname === entry.prefix || pathname.startsWith(`${entry.prefix}/`));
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
      const route = routeOf(url.pathname);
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
  server.on('upgrade', async (request, socket, head) => {
    const url = new URL(request.url ?? '/', 'http://standin');
    log.push({ method: request.method, path: url.pathname + url.search });
    socket.on('error', () => {});
    try {
      const fault = faults.take(request.method, url.pathname);
      if (fault && (await applyUpgradeFault(fault, socket))) return;
      const route = routeOf(url.pathname);
      if (!route?.upgrade) {
        answerOnSocket(socket, 404, { message: `no WebSocket service under ${url.pathname}` });
        return;
      }
      await route.upgrade(request, socket, head, url.pathname.slice(route.prefix.length) + url.search);
    } catch (error) {
      if (socket.writable) answerOnSocket(socket, 500, { message: error.message });
      else socket.destroy();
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
