// The stand-in's control port, for tests only: seeds data, switches faults on and off, shows the
// requests the cloud received, takes the service down and up, broadcasts on realtime channels
// and lists the channels clients joined. It listens on its own loopback port
// (the page never learns it) and wants the run's control token in "x-standin-token".
import { createServer } from 'node:http';
import { timingSafeEqual } from 'node:crypto';
import { readJson, sendJson } from './http.mjs';
import { defaultMaxFileBytes } from './routes/files.mjs';
import {
  addAccount, addChatMessage, addCollectionItem, addFile, addFolder, addInstitution, addProfile, emptyTables, tableRows,
} from './seed.mjs';

export const defaultAccessTokenSeconds = 3600;

function sameText(given, expected) {
  const a = Buffer.from(String(given ?? ''));
  const b = Buffer.from(expected);
  return a.length === b.length && timingSafeEqual(a, b);
}

/**
 * standin: {pool, store, realtime, faults, log, settings, takeDown(), bringUp()}. Answers the
 * control server.
 */
export function createControlServer({ token, standin }) {
  const { pool, store, realtime, faults, log, settings } = standin;
  const routes = {
    'POST /reset': async () => {
      faults.clear();
      log.length = 0;
      settings.accessTokenSeconds = defaultAccessTokenSeconds;
      settings.maxFileBytes = defaultMaxFileBytes;
      await standin.bringUp();
      await emptyTables(pool);
      await store.clear();
      return {};
    },
    'POST /institutions': async (body) => ({ id: await addInstitution(pool, body) }),
    'POST /accounts': async (body) => ({ id: await addAccount(pool, body) }),
    'POST /profiles': async (body) => ({ id: await addProfile(pool, body) }),
    'POST /folders': async (body) => ({ id: await addFolder(pool, body) }),
    'POST /files': async (body) => addFile(pool, store, body),
    'POST /collection-items': async (body) => ({ id: await addCollectionItem(pool, body) }),
    'POST /chat-messages': async (body) => ({ id: await addChatMessage(pool, body) }),
    'POST /broadcast': async (body) => {
      if (typeof body.topic !== 'string' || typeof body.event !== 'string') {
        throw Object.assign(new Error('a broadcast needs a "topic" and an "event"'), { status: 400 });
      }
      return { delivered: realtime.broadcast(body.topic, body.event, body.payload ?? {}) };
    },
    'GET /channels': async () => realtime.members(),
    'POST /faults': async (body) => ({ faults: faults.add(body) }),
    'DELETE /faults': async () => { faults.clear(); return {}; },
    'GET /requests': async () => log.slice(),
    'DELETE /requests': async () => { log.length = 0; return {}; },
    'POST /down': async () => { await standin.takeDown(); return {}; },
    'POST /up': async () => { await standin.bringUp(); return {}; },
    'POST /settings': async (body) => {
      for (const key of ['accessTokenSeconds', 'maxFileBytes']) {
        if (body[key] === undefined) continue;
        if (!(Number.isInteger(body[key]) && body[key] > 0)) {
          throw Object.assign(new Error(`"${key}" must be a positive whole number`), { status: 400 });
        }
      }
      if (body.maxFileBytes > defaultMaxFileBytes) {
        throw Object.assign(new Error(`"maxFileBytes" may not be above ${defaultMaxFileBytes}`), { status: 400 });
      }
      settings.accessTokenSeconds = body.accessTokenSeconds ?? settings.accessTokenSeconds;
      settings.maxFileBytes = body.maxFileBytes ?? settings.maxFileBytes;
      return { accessTokenSeconds: settings.accessTokenSeconds, maxFileBytes: settings.maxFileBytes };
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
