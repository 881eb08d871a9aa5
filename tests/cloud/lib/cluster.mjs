// A throw-away PostgreSQL cluster: made in a temporary folder, reached only through a Unix socket
// in that folder (no TCP port), removed when stopped. PostgreSQL refuses to run as root, so as root
// the cluster is made and run as the `postgres` user that Debian's package creates.
import { execFile, spawn } from 'node:child_process';
import { chown, mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import pg from 'pg';

const run = promisify(execFile);

/** Where Debian's PostgreSQL 15 keeps its programs (they are not on PATH). */
export const postgresBin = process.env.CLOUD_STANDIN_PG_BIN ?? '/usr/lib/postgresql/15/bin';

async function serverAccount() {
  if (process.getuid?.() !== 0) return {};
  try {
    const uid = Number((await run('id', ['-u', 'postgres'])).stdout.trim());
    const gid = Number((await run('id', ['-g', 'postgres'])).stdout.trim());
    return { uid, gid };
  } catch {
    throw new Error('running as root needs the "postgres" user (Debian package postgresql-15) to run the cluster');
  }
}

// A connection the server ends (at its shutdown, or while it starts) reports an error event; the
// calls made on it fail by themselves, so the event itself is not worth a crash.
export function quiet(connection) {
  connection.on('error', () => {});
  return connection;
}

function waitForExit(child) {
  return new Promise((done) => {
    if (child.exitCode !== null || child.signalCode !== null) done();
    else child.once('exit', () => done());
  });
}

/**
 * Makes and starts a cluster; answers {folder, socketFolder, database, connect(), stop()}.
 * `connect()` answers a connected superuser client of the database.
 */
export async function startCluster({ database = 'corvela' } = {}) {
  const folder = await mkdtemp(join(tmpdir(), 'corvela-cloud-'));
  const account = await serverAccount();
  let server = null;
  const stop = async () => {
    if (server) {
      server.kill('SIGINT'); // fast shutdown: ends sessions, no checkpoint wait worth having here
      await waitForExit(server);
      server = null;
    }
    await rm(folder, { recursive: true, force: true });
  };
  try {
    if (account.uid !== undefined) await chown(folder, account.uid, account.gid);
    const data = join(folder, 'data');
    await run(join(postgresBin, 'initdb'), [
      '--pgdata', data, '--username', 'postgres', '--auth', 'trust',
      '--encoding', 'UTF8', '--locale', 'C.UTF-8', '--no-sync', '--no-instructions',
    ], { ...account, cwd: folder });

    let log = '';
    server = spawn(join(postgresBin, 'postgres'), [
      '-D', data,
      '-k', folder,
      '-c', 'listen_addresses=',
      // Only the cluster's owner (and root) may use the socket: trust is safe behind it.
      '-c', 'unix_socket_permissions=0700',
      '-c', 'fsync=off', '-c', 'full_page_writes=off', '-c', 'synchronous_commit=off',
      '-c', 'log_min_messages=warning',
      // Times go out in one zone, so the table service and the files API write them alike.
      '-c', 'timezone=UTC',
    ], { ...account, cwd: folder, stdio: ['ignore', 'ignore', 'pipe'] });
    server.stderr.on('data', (chunk) => { log = (log + chunk).slice(-4000); });

    const base = { host: folder, user: 'postgres' };
    await waitUntilReady(server, base, () => log);
    const admin = quiet(new pg.Client({ ...base, database: 'postgres' }));
    await admin.connect();
    try {
      await admin.query(`create database ${pg.escapeIdentifier(database)}`);
    } finally {
      await admin.end();
    }
    return {
      folder,
      socketFolder: folder,
      database,
      async connect() {
        const client = quiet(new pg.Client({ ...base, database }));
        await client.connect();
        return client;
      },
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

async function waitUntilReady(server, connection, log) {
  const end = Date.now() + 20000;
  for (;;) {
    if (server.exitCode !== null) throw new Error(`PostgreSQL stopped while starting:\n${log()}`);
    const probe = quiet(new pg.Client({ ...connection, database: 'postgres' }));
    try {
      await probe.connect();
      await probe.end();
      return;
    } catch {
      await probe.end().catch(() => {});
    }
    if (Date.now() > end) throw new Error(`PostgreSQL did not start:\n${log()}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Applies the schema files of `folder` in the order of their names, each in one transaction. */
export async function applySchema(client, folder) {
  const files = (await readdir(folder)).filter((name) => name.endsWith('.sql')).sort();
  for (const name of files) {
    const text = await readFile(join(folder, name), 'utf8');
    try {
      await client.query(`begin;\n${text}\ncommit;`);
    } catch (error) {
      await client.query('rollback').catch(() => {});
      throw new Error(`${name}: ${error.message}`);
    }
  }
}
