// The stand-in's control port, for tests only: seeds data, switches faults on and off, shows the
// requests the cloud received, takes the service down and up. It listens on its own loopback port
// (the page never learns it) and wants the run's control token in "x-standin-token".
import { createServer } from 'node:http';
import { timingSafeEqual } from 'node:crypto';
import { readJson, sendJson } from './http.mjs';
import { addAccount, addInstitution, addProfile, emptyTables, tableRows } from './seed.mjs';

export const defaultAccessTokenSeconds = 3600;

function sameText(given, expected) {
  const a = Buffer.from(String(given ?? ''));
  const b = Buffer.from(expected);
  return a.length === b.length && timingSafeEqual(a, b);
}

/**
 * standin: {pool, faults, log, settings, takeDown(), bringUp()}. Answers the control server.
 */
export function createControlServer({ token, standin }) {
  const { pool, faults, log, settings } = standin;
  const routes = {
    'POST /reset': async () => {
      faults.clear();
      log.length = 0;
      settings.accessTokenSeconds = defaultAccessTokenSeconds;
      await standin.bringUp();
      await emptyTables(pool);
      return {};
    },
    'POST /institutions': async (body) => ({ id: await addInstitution(pool, body) }),
    'POST /accounts': async (body) => ({ id: await addAccount(pool, body) }),
    'POST /profiles': async (body) => ({ id: await addProfile(pool, body) }),
    'POST /faults': async (body) => ({ faults: faults.add(body) }),
    'DELETE /faults': async () => { faults.clear(); return {}; },
    'GET /requests': async () => log.slice(),
    'DELETE /requests': async () => { log.length = 0; return {}; },
    'POST /down': async () => { await standin.takeDown(); return {}; },
    'POST /up': async () => { await standin.bringUp(); return {}; },
    'POST /settings': async (body) => {
      if (body.accessTokenSeconds !== undefined) {
        if (!(Number.isInteger(body.accessTokenSeconds) && body.accessTokenSeconds > 0)) {
          throw Object.assign(new Error('"accessTokenSeconds" must be a positive whole number'), { status: 400 });
        }
        settings.accessTokenSeconds = body.accessTokenSeconds;
      }
      return { accessTokenSeconds: settings.accessTokenSeconds };
    },
  };

  return createServer(async (request, response) => {
    if (!sameText(request.headers['x-standin-token'], token)) {
      sendJson(response, 401, { message: 'wrong or missing x-standin-token' });
      return;
    }
    const url = new URL(request.url ?? '/', 'http://control');
    try {
      const rows = /^\/rows\/([a-z_][a-z0-9_]*)$/.exec(url.pathname);
      if (request.method === 'GET' && rows) {
        sendJson(response, 200, await tableRows(pool, rows[1]));
        return;
      }
      const handler = routes[`${request.method} ${url.pathname}`];
      if (!handler) {
        sendJson(response, 404, { message: `no control ${request.method} ${url.pathname}` });
        return;
      }
      const body = request.method === 'POST' ? await readJson(request) : {};
      sendJson(response, 200, await handler(body));
    } catch (error) {
      sendJson(response, error.status ?? (error.code ? 400 : 500), { message: error.message });
    }
  });
}
