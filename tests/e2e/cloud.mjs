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
// TESSARO_TEST_DEPLOYMENT names another deployment file, so that two checkouts can run their
// end-to-end tests at once, each with a stand-in on a port of its own.
const deploymentFile =
  process.env.TESSARO_TEST_DEPLOYMENT ?? join(top, 'tests', 'fixtures', 'deployment-loopback.json');
/** The deployment the test build of the program was built with. */
export const deployment = JSON.parse(await readFile(deploymentFile, 'utf8'));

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
    const started = spawn(process.execPath, [join(top, 'tests', 'cloud', 'start.mjs'), '--state', stateFile], {
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    const ended = new Promise((done) => started.once('exit', done));
    const state = await eventually(
      async () => {
        if (started.exitCode !== null) throw new Error('the cloud stand-in ended before it was ready');
        return JSON.parse(await readFile(stateFile, 'utf8'));
      },
      'the cloud stand-in',
      60000,
    );
    standin = connectStandin(state);
    stop = async () => {
      started.kill('SIGTERM');
      await ended;
      await rm(folder, { recursive: true, force: true });
    };
  }
  if (new URL(standin.state.url).origin !== new URL(deployment.cloudDatabaseUrl).origin) {
    await stop();
    throw new Error(
      `the cloud stand-in listens on ${standin.state.url}, the test build calls ${deployment.cloudDatabaseUrl}`,
    );
  }
  return { standin, stop };
}

/** The cloud folders and files of an institution by their path below the notes root: {folders, files}. */
async function cloudTree(standin, institutionId) {
  const folderRows = (await standin.rows('rq_folders')).filter((row) => row.institution_id === institutionId);
  const byId = new Map(folderRows.map((row) => [row.id, row]));
  const pathOf = (folderId) => {
    const parts = [];
    for (let folder = byId.get(folderId); folder && folder.parent_id !== null; folder = byId.get(folder.parent_id)) {
      parts.unshift(folder.name);
    }
    return parts.join('/');
  };
  const folders = new Map(folderRows.map((row) => [pathOf(row.id), row]));
  const files = new Map();
  for (const row of (await standin.rows('rq_files')).filter((file) => file.institution_id === institutionId)) {
    const folder = pathOf(row.folder_id);
    files.set(folder === '' ? row.name : `${folder}/${row.name}`, row);
  }
  return { folders, files };
}

/**
 * The files API as another computer of the account uses it, signed in with the password: it
 * uploads and replaces notes by their path below the notes root, and reads every file.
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
  const send = async (method, path, form, what) => {
    const sent = await fetch(`${url}/workspace/archivos${path}`, { method, headers, body: form });
    if (!sent.ok)
      throw Object.assign(new Error(`${what}: ${sent.status} ${await sent.text()}`), { status: sent.status });
  };
  const fileForm = (path, text) => {
    const form = new FormData();
    form.append(
      'file',
      new Blob([text], { type: 'text/markdown; charset=utf-8' }),
      path.slice(path.lastIndexOf('/') + 1),
    );
    return form;
  };
  return {
    /**
     * Writes `text` over the cloud file at `path`, as one who has just read it: answers the digest
     * of the content it replaced. A file that is not there (or went meanwhile) fails with status 404.
     */
    async replace(path, text) {
      const row = (await cloudTree(standin, institutionId)).files.get(path);
      if (!row) throw Object.assign(new Error(`the cloud has no file at ${path}`), { status: 404 });
      const form = fileForm(path, text);
      form.append('version_vista', row.sha256);
      await send('PUT', `/${row.id}`, form, `replacing ${path}`);
      return row.sha256;
    },
    /** Uploads a new file of `text` at `path`, whose folder the cloud already holds. */
    async upload(path, text) {
      const folderPath = path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '';
      const folder = (await cloudTree(standin, institutionId)).folders.get(folderPath);
      if (!folder) throw new Error(`the cloud has no folder for ${path}`);
      const form = fileForm(path, text);
      form.append('category', 'personal');
      form.append('folder_id', folder.id);
      await send('POST', '', form, `uploading ${path}`);
    },
    /** The SHA-256 digest of each of the account's cloud files by its path, without a download. */
    async digests() {
      const digests = {};
      for (const [path, row] of (await cloudTree(standin, institutionId)).files)
        digests[path] = row.sha256.toLowerCase();
      return digests;
    },
    /** The account's cloud files by their path below the notes root, with their texts. */
    async files() {
      const texts = {};
      for (const [path, row] of (await cloudTree(standin, institutionId)).files) {
        const download = await fetch(`${url}/workspace/archivos/${row.id}/contenido`, { headers });
        if (!download.ok) throw new Error(`downloading ${path}: ${download.status}`);
        texts[path] = await download.text();
      }
      return texts;
    },
  };
}
