// The cloud stand-in as one object: a throw-away PostgreSQL cluster with the project's schema,
// PostgREST, the entry point with its prefixes, and the control port. Secrets are made afresh for
// every run; the client key and the port are settings (by default those of the test deployment).
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import pg from 'pg';
import { applySchema, quiet, startCluster } from './cluster.mjs';
import { ContentStore } from './contentStore.mjs';
import { createControlServer, defaultAccessTokenSeconds } from './control.mjs';
import { FaultTable } from './faults.mjs';
import { startPostgrest } from './postgrest.mjs';
import { close, createEntryPoint, listen } from './router.mjs';
import { authRoute } from './routes/auth.mjs';
import { defaultMaxFileBytes, filesRoute } from './routes/files.mjs';
import { realtimeRoute } from './routes/realtime.mjs';
import { restRoute } from './routes/rest.mjs';
import { newSecret } from './tokens.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..', '..', '..');

/** The test deployment's cloud address and client key (TESSARO_TEST_DEPLOYMENT names another file): the stand-in's defaults. */
export function testDeployment(file = process.env.TESSARO_TEST_DEPLOYMENT ?? join(top, 'tests', 'fixtures', 'deployment-loopback.json')) {
  const settings = JSON.parse(readFileSync(file, 'utf8'));
  return { port: Number(new URL(settings.cloudDatabaseUrl).port), clientKey: settings.cloudClientKey };
}

/**
 * Starts everything; answers {state, stop()}. `state` is what tests need to reach it:
 * {url, backendApiBase, clientKey, jwtSecret, controlUrl, controlToken}; `backendApiBase` is the
 * files API's base, the same entry point as `url`.
 * Options: port (0 for any free port), clientKey.
 */
export async function startStandin({ port, clientKey } = {}) {
  const defaults = testDeployment();
  port ??= defaults.port;
  clientKey ??= defaults.clientKey;
  const stops = [];
  const stop = async () => {
    while (stops.length > 0) await stops.pop()().catch((error) => console.error(`cloud stand-in: ${error.message}`));
  };
  try {
    const cluster = await startCluster();
    stops.push(() => cluster.stop());
    const setup = await cluster.connect();
    try {
      await applySchema(setup, join(here, '..', 'schema'));
    } finally {
      await setup.end();
    }
    const pool = quiet(new pg.Pool({ host: cluster.socketFolder, user: 'postgres', database: cluster.database, max: 8 }));
    stops.push(() => pool.end());
    const store = new ContentStore(join(cluster.folder, 'files'));
    await store.open();

    const jwtSecret = newSecret();
    const postgrest = await startPostgrest({ socketFolder: cluster.socketFolder, database: cluster.database, jwtSecret });
    stops.push(() => postgrest.stop());

    const faults = new FaultTable();
    const log = [];
    const settings = { jwtSecret, accessTokenSeconds: defaultAccessTokenSeconds, maxFileBytes: defaultMaxFileBytes, issuer: '' };
    const realtime = realtimeRoute({ pool, settings, clientKey });
    // What the database sends with realtime.send() reaches the channels once its transaction commits.
    const listener = await cluster.connect();
    stops.push(() => listener.end());
    listener.on('notification', (note) => realtime.deliverNotification(note.payload));
    await listener.query('listen corvela_realtime');

    const entry = createEntryPoint({
      routes: [
        authRoute({ pool, settings }),
        restRoute({ postgrestSocket: postgrest.socket, settings, clientKey }),
        filesRoute({ pool, store, settings }),
        realtime,
      ],
      faults,
      log,
      clientKey,
    });
    const cloudPort = await listen(entry, port);
    stops.push(async () => {
      realtime.closeAll();
      await close(entry);
    });
    const url = `http://127.0.0.1:${cloudPort}`;
    settings.issuer = `${url}/auth/v1`;

    let down = false;
    const standin = {
      pool,
      store,
      realtime,
      faults,
      log,
      settings,
      async takeDown() {
        if (down) return;
        down = true;
        realtime.closeAll();
        await close(entry);
      },
      async bringUp() {
        if (!down) return;
        await listen(entry, cloudPort);
        down = false;
      },
    };
    const controlToken = randomBytes(24).toString('base64url');
    const control = createControlServer({ token: controlToken, standin });
    const controlPort = await listen(control, 0);
    stops.push(() => close(control));

    return {
      state: { url, backendApiBase: url, clientKey, jwtSecret, controlUrl: `http://127.0.0.1:${controlPort}`, controlToken },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}
