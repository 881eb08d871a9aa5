// The cloud stand-in (tests/cloud) for the end-to-end tests, on the test deployment's port that the
// test build of the program talks to. tools/test.sh starts one for the whole run and names its
// state file in TESSARO_CLOUD_STANDIN; without it a test file starts one of its own.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { connectStandin } from '../cloud/client.mjs';
import { eventually } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..', '..');
const deployment = JSON.parse(await readFile(join(top, 'tests', 'fixtures', 'deployment-loopback.json'), 'utf8'));

/** The running stand-in: {standin, stop()}; `stop` ends only one this process started. */
export async function useCloud() {
  let standin;
  let stop = async () => {};
  const named = process.env.TESSARO_CLOUD_STANDIN;
  if (named) {
    standin = connectStandin(JSON.parse(await readFile(named, 'utf8')));
  } else {
    const folder = await mkdtemp(join(tmpdir(), 'tessaro-e2e-cloud-'));
    const stateFile = join(folder, 'state.json');
    const started = spawn(process.execPath, [join(top, 'tests', 'cloud', 'start.mjs'), '--state', stateFile],
      { stdio: ['ignore', 'ignore', 'inherit'] });
    const ended = new Promise((done) => started.once('exit', done));
    const state = await eventually(async () => {
      if (started.exitCode !== null) throw new Error('the cloud stand-in ended before it was ready');
      return JSON.parse(await readFile(stateFile, 'utf8'));
    }, 'the cloud stand-in', 60000);
    standin = connectStandin(state);
    stop = async () => {
      started.kill('SIGTERM');
      await ended;
      await rm(folder, { recursive: true, force: true });
    };
  }
  if (new URL(standin.state.url).origin !== new URL(deployment.cloudDatabaseUrl).origin) {
    await stop();
    throw new Error(`the cloud stand-in listens on ${standin.state.url}, the test build calls ${deployment.cloudDatabaseUrl}`);
  }
  return { standin, stop };
}

/**
 * The files API as another computer of the account uses it, signed in with the password: it
 * replaces a note's content in the cloud by the note's name, and reads every file of the account.
 */
export async function otherComputer(standin, { email, password, institutionId }) {
  const { url, clientKey } = standin.state;
  const answer = await fetch(`${url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: clientKey, 'content-type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  if (!answer.ok) throw new Error(`sign-in of the other computer: ${answer.status}`);
  const { access_token: token } = await answer.json();
  const headers = { authorization: `Bearer ${token}`, 'x-corvela-institution-id': institutionId };
  return {
    /** Writes `text` over the cloud file named `name` (the only file of that name). */
    async replace(name, text) {
      const rows = (await standin.rows('rq_files')).filter((row) => row.name === name);
      if (rows.length !== 1) throw new Error(`${rows.length} cloud files are named ${name}`);
      const form = new FormData();
      form.append('file', new Blob([text], { type: 'text/markdown; charset=utf-8' }), name);
      form.append('version_vista', rows[0].sha256);
      const put = await fetch(`${url}/workspace/archivos/${rows[0].id}`, {
        method: 'PUT',
        headers,
        body: form,
      });
      if (!put.ok) throw new Error(`replacing ${name} in the cloud: ${put.status} ${await put.text()}`);
    },
    /** The account's cloud files by their path below the notes root, with their texts. */
    async files() {
      const folders = new Map((await standin.rows('rq_folders')).map((row) => [row.id, row]));
      const segments = (folderId) => {
        const parts = [];
        for (let folder = folders.get(folderId); folder && folder.parent_id !== null; folder = folders.get(folder.parent_id)) {
          parts.unshift(folder.name);
        }
        return parts;
      };
      const files = {};
      for (const row of await standin.rows('rq_files')) {
        const download = await fetch(`${url}/workspace/archivos/${row.id}/contenido`, { headers });
        if (!download.ok) throw new Error(`downloading ${row.name}: ${download.status}`);
        files[[...segments(row.folder_id), row.name].join('/')] = await download.text();
      }
      return files;
    },
  };
}
