// The files API against a real database and content store, through the stand-in's entry point,
// as the page's files client calls it: plain fetch, the user's token, the institution header.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { describe, it } from 'node:test';
import { signToken } from '../tokens.mjs';
import { signIn, useStandin } from '../../testing/standin.mjs';

const cloud = useStandin();
const sha = (bytes) => createHash('sha256').update(bytes).digest('hex');

/** A signed-in teacher and the calls of the files API as that teacher. */
async function teacher(email, profile = {}) {
  const ids = await cloud.standin.addTeacher({ email, password: 'clave', ...profile });
  const token = (await signIn(cloud, email, 'clave')).access_token;
  return { ...ids, token, api: filesApi(token, ids.institutionId) };
}

function filesApi(token, institution) {
  const headers = {};
  if (token !== null) headers.authorization = `Bearer ${token}`;
  if (institution !== null) headers['x-corvela-institution-id'] = institution;
  async function call(method, path, { json, form } = {}) {
    const init = { method, headers: { ...headers }, redirect: 'error' };
    if (json !== undefined) {
      init.headers['content-type'] = 'application/json';
      init.body = JSON.stringify(json);
    }
    if (form !== undefined) init.body = form;
    const answer = await fetch(`${cloud.url}/workspace/archivos${path}`, init);
    const type = answer.headers.get('content-type') ?? '';
    const body = type.startsWith('application/json') ? await answer.json() : Buffer.from(await answer.arrayBuffer());
    return { status: answer.status, headers: answer.headers, body };
  }
  const fileForm = (fields, bytes, name, type = 'text/markdown; charset=utf-8') => {
    const form = new FormData();
    form.append('file', new Blob([bytes], { type }), name);
    for (const [key, value] of Object.entries(fields)) form.append(key, value);
    return form;
  };
  return {
    call,
    mkdir: (name, parent = null) => call('POST', '/carpetas', { json: { name, category: 'personal', parent_id: parent } }),
    root: () => call('GET', '/carpetas/raiz-de-notas'),
    upload: (folder, name, bytes, type) => call('POST', '', { form: fileForm({ category: 'personal', folder_id: folder ?? '' }, bytes, name, type) }),
    replace: (id, seen, bytes, name = 'x.md') => call('PUT', `/${encodeURIComponent(id)}`, { form: fileForm({ version_vista: seen }, bytes, name) }),
    download: (id) => call('GET', `/${encodeURIComponent(id)}/contenido`),
    remove: (id) => call('DELETE', `/${encodeURIComponent(id)}`),
    removeFolder: (id) => call('DELETE', `/carpetas/${encodeURIComponent(id)}`),
  };
}

/** The listing of a table as the files client reads it, through the table API. */
async function listed(owner, table, columns) {
  const ownerColumn = table === 'rq_files' ? 'created_by' : 'user_id';
  const category = table === 'rq_files' ? 'category' : 'scope';
  const query = `select=${columns}&institution_id=eq.${owner.institutionId}&${category}=eq.personal&${ownerColumn}=eq.${owner.teacherId}&order=id.asc`;
  const answer = await fetch(`${cloud.url}/rest/v1/${table}?${query}`, {
    headers: { apikey: cloud.key, authorization: `Bearer ${owner.token}`, 'x-corvela-institution-id': owner.institutionId },
  });
  assert.equal(answer.status, 200);
  return answer.json();
}

describe('the files API', () => {
  it('keeps a tree of folders and files: upload, list, download with its headers, replace, move by copy, delete', async () => {
    const ana = await teacher('ana@a.edu');
    const root = await ana.api.mkdir('Corvela-Tessaro');
    assert.equal(root.status, 201);
    assert.equal(root.body.ok, true);
    assert.equal(root.body.name, 'Corvela-Tessaro');
    assert.equal(root.body.scope, 'personal');
    assert.equal(root.body.parent_id, null);
    assert.equal((await ana.api.root()).body.id, root.body.id);
    const classes = await ana.api.mkdir('Clases', root.body.id);
    assert.equal(classes.body.parent_id, root.body.id);

    const first = Buffer.from('# Plan de la semana\n');
    const upload = await ana.api.upload(classes.body.id, 'Plan.md', first);
    assert.equal(upload.status, 201);
    const file = upload.body.archivo;
    assert.equal(upload.body.ok, true);
    assert.equal(upload.body.conflicto, undefined, 'an upload tells no conflict');
    assert.deepEqual(
      [file.name, file.folder_id, file.category, file.created_by, file.sha256, file.size],
      ['Plan.md', classes.body.id, 'personal', ana.teacherId, sha(first), first.length],
    );
    assert.ok(Number.isFinite(Date.parse(file.updated_at)));

    // The listing the client reads carries the same time text as the answer and the download.
    const rows = await listed(ana, 'rq_files', 'id,name,folder_id,updated_at,sha256');
    assert.deepEqual(rows, [{ id: file.id, name: 'Plan.md', folder_id: classes.body.id, updated_at: file.updated_at, sha256: sha(first) }]);
    assert.deepEqual(
      (await listed(ana, 'rq_folders', 'id,name,parent_id')).map((row) => row.name).sort(),
      ['Clases', 'Corvela-Tessaro'],
    );

    const download = await ana.api.download(file.id);
    assert.equal(download.status, 200);
    assert.deepEqual(download.body, first);
    assert.equal(download.headers.get('content-type'), 'text/markdown; charset=utf-8');
    assert.equal(download.headers.get('content-length'), String(first.length));
    assert.equal(download.headers.get('x-content-sha256'), sha(first));
    assert.equal(download.headers.get('etag'), `"${sha(first)}"`);
    assert.equal(download.headers.get('x-updated-at'), file.updated_at);
    assert.match(download.headers.get('access-control-expose-headers'), /x-content-sha256.*x-updated-at/);

    const second = Buffer.from('# Plan de la semana\n\n- repasar\n');
    const replaced = await ana.api.replace(file.id, sha(first).toUpperCase(), second);
    assert.equal(replaced.status, 200);
    assert.equal(replaced.body.conflicto, false, 'the version seen is compared in any letter case');
    assert.equal(replaced.body.archivo.id, file.id);
    assert.equal(replaced.body.archivo.name, 'Plan.md');
    assert.equal(replaced.body.archivo.sha256, sha(second));
    assert.ok(Date.parse(replaced.body.archivo.updated_at) > Date.parse(file.updated_at));

    // A replace that started from an older version is carried out and told as a conflict.
    const third = Buffer.from('# Plan escrito en otra computadora\n');
    const stale = await ana.api.replace(file.id, sha(first), third);
    assert.equal(stale.status, 200);
    assert.equal(stale.body.conflicto, true);
    assert.equal(stale.body.archivo.sha256, sha(third));
    assert.deepEqual((await ana.api.download(file.id)).body, third);

    // A move is a copy into the new folder, then the deletion of the source.
    const archive = await ana.api.mkdir('Archivo', root.body.id);
    const copy = await ana.api.upload(archive.body.id, 'Plan.md', (await ana.api.download(file.id)).body);
    assert.equal(copy.body.archivo.sha256, sha(third));
    assert.deepEqual((await ana.api.remove(file.id)).body, { ok: true });
    assert.equal((await ana.api.download(file.id)).status, 404);
    assert.equal((await ana.api.remove(file.id)).status, 404);
    assert.deepEqual((await listed(ana, 'rq_files', 'id,folder_id')), [{ id: copy.body.archivo.id, folder_id: archive.body.id }]);

    // Deleting a folder takes everything below it.
    const nested = await ana.api.mkdir('2025', archive.body.id);
    await ana.api.upload(nested.body.id, 'Notas.md', Buffer.from('x'));
    assert.equal((await ana.api.removeFolder(archive.body.id)).status, 200);
    assert.deepEqual(await listed(ana, 'rq_files', 'id'), []);
    assert.deepEqual((await listed(ana, 'rq_folders', 'name')).map((row) => row.name).sort(), ['Clases', 'Corvela-Tessaro']);
  });

  it('answers no root until there is one, and renames the earlier root once', async () => {
    const ana = await teacher('ana@a.edu');
    assert.equal((await ana.api.root()).status, 404);
    const legacy = await ana.api.mkdir('Corvela-Sorvane');
    const rename = (body) => ana.api.call('PATCH', `/carpetas/${legacy.body.id}/raiz-de-notas`, { json: body });
    const asked = { category: 'personal', previous_name: 'Corvela-Sorvane', name: 'Corvela-Tessaro' };
    assert.equal((await rename({ ...asked, previous_name: 'Otra' })).status, 409, 'the folder is no longer so named');
    assert.equal((await rename({ ...asked, name: 'Otra' })).status, 400, 'only the notes root is named here');
    const renamed = await rename(asked);
    assert.equal(renamed.status, 200);
    assert.equal(renamed.body.name, 'Corvela-Tessaro');
    assert.equal((await ana.api.root()).body.id, legacy.body.id);
    assert.equal((await rename(asked)).status, 200, 'a repeated rename changes nothing');

    const second = await ana.api.mkdir('Corvela-Sorvane');
    const taken = await ana.api.call('PATCH', `/carpetas/${second.body.id}/raiz-de-notas`, { json: asked });
    assert.equal(taken.status, 409, 'a top-level folder is already so named');
  });

  it('refuses requests without a proper token or institution, and malformed writes', async () => {
    const ana = await teacher('ana@a.edu');
    const root = (await ana.api.mkdir('Corvela-Tessaro')).body;
    const file = (await ana.api.upload(root.id, 'Plan.md', Buffer.from('uno'))).body.archivo;
    const expired = signToken({ sub: ana.authId, role: 'authenticated', exp: Math.floor(Date.now() / 1000) - 1 }, cloud.running.state.jwtSecret);
    const anonymous = signToken({ role: 'anon', exp: Math.floor(Date.now() / 1000) + 60 }, cloud.running.state.jwtSecret);
    const forged = signToken({ sub: ana.authId, role: 'authenticated' }, 'otro secreto');
    for (const [what, api, status] of [
      ['no token', filesApi(null, ana.institutionId), 401],
      ['the client key as the token', filesApi(cloud.key, ana.institutionId), 401],
      ['a forged token', filesApi(forged, ana.institutionId), 401],
      ['an expired token', filesApi(expired, ana.institutionId), 401],
      ['an anonymous token', filesApi(anonymous, ana.institutionId), 401],
      ['no institution header', filesApi(ana.token, null), 400],
      ['an institution header that is no id', filesApi(ana.token, 'escuela'), 400],
    ]) {
      assert.equal((await api.download(file.id)).status, status, what);
      assert.equal((await api.mkdir('Otra', root.id)).status, status, what);
    }

    const cases = [
      ['a folder name taken', () => ana.api.mkdir('Corvela-Tessaro'), 409],
      ['a folder name with a slash', () => ana.api.mkdir('a/b', root.id), 400],
      ['a folder name ".."', () => ana.api.mkdir('..', root.id), 400],
      ['a folder of another category', () => ana.api.call('POST', '/carpetas', { json: { name: 'x', category: 'institucional', parent_id: null } }), 400],
      ['a parent that does not exist', () => ana.api.mkdir('x', '00000000-0000-4000-8000-000000000000'), 404],
      ['a file name taken', () => ana.api.upload(root.id, 'Plan.md', Buffer.from('dos')), 409],
      ['an empty file', () => ana.api.upload(root.id, 'Vacía.md', Buffer.alloc(0)), 400],
      ['a version seen that is no digest', () => ana.api.replace(file.id, 'abc', Buffer.from('dos')), 400],
      ['a replace without a file part', () => ana.api.call('PUT', `/${file.id}`, { form: (() => { const f = new FormData(); f.append('version_vista', sha('uno')); return f; })() }), 400],
      ['a JSON upload', () => ana.api.call('POST', '', { json: { name: 'x' } }), 400],
      ['a file id that is no id', () => ana.api.download('carpeta'), 404],
      ['an unknown path', () => ana.api.call('GET', '/carpetas/raiz-de-notas/otra'), 404],
      ['a method the path does not offer', () => ana.api.call('PATCH', `/${file.id}`), 405],
    ];
    for (const [what, run, status] of cases) assert.equal((await run()).status, status, what);
    assert.deepEqual((await ana.api.download(file.id)).body, Buffer.from('uno'), 'nothing refused changed the file');
    assert.equal((await cloud.standin.rows('rq_files')).length, 1);
  });

  it('takes files up to the size limit (50 MiB unless a test lowers it) and refuses larger ones', async () => {
    assert.equal((await cloud.standin.settings()).maxFileBytes, 52428800);
    await cloud.standin.setMaxFileBytes(1000);
    const ana = await teacher('ana@a.edu');
    const root = (await ana.api.mkdir('Corvela-Tessaro')).body;
    const largest = Buffer.alloc(1000, 0x61);
    const taken = await ana.api.upload(root.id, 'grande.bin', largest, 'application/octet-stream');
    assert.equal(taken.status, 201);
    assert.equal(taken.body.archivo.size, 1000);
    const larger = Buffer.concat([largest, Buffer.from('b')]);
    assert.equal((await ana.api.replace(taken.body.archivo.id, sha(largest), larger)).status, 413);
    assert.equal((await ana.api.upload(root.id, 'otro.bin', larger)).status, 413);
    assert.equal((await ana.api.download(taken.body.archivo.id)).headers.get('x-content-sha256'), sha(largest));
    await assert.rejects(cloud.standin.setMaxFileBytes(52428801), /may not be above/);
  });
});

describe('the files of other people', () => {
  it('stay out of reach of a colleague and of another institution, through both APIs', async () => {
    const ana = await teacher('ana@a.edu', { institutionName: 'A' });
    const beto = await teacher('beto@a.edu', { institutionId: ana.institutionId });
    const caro = await teacher('caro@b.edu', { institutionName: 'B' });
    const root = (await ana.api.mkdir('Corvela-Tessaro')).body;
    const file = (await ana.api.upload(root.id, 'Plan.md', Buffer.from('de Ana'))).body.archivo;

    // Beto's requests in Ana's institution reach only Beto's own tree; Caro has no profile there.
    const caroInA = filesApi(caro.token, ana.institutionId);
    for (const [who, api, status] of [['a colleague', beto.api, 404], ['another institution', caroInA, 403], ['another institution', caro.api, 404]]) {
      assert.equal((await api.download(file.id)).status, status, who);
      assert.equal((await api.replace(file.id, file.sha256, Buffer.from('de otra persona'))).status, status, who);
      assert.equal((await api.remove(file.id)).status, status, who);
      assert.equal((await api.removeFolder(root.id)).status, status, who);
      assert.equal((await api.upload(root.id, 'Intruso.md', Buffer.from('x'))).status, status, who);
      assert.equal((await api.mkdir('Intrusa', root.id)).status, status, who);
    }
    assert.equal((await beto.api.root()).status, 404, "a colleague's root is not one's own");
    assert.deepEqual((await ana.api.download(file.id)).body, Buffer.from('de Ana'));
    assert.equal((await cloud.standin.rows('rq_files')).length, 1);
    assert.equal((await cloud.standin.rows('rq_folders')).length, 1);

    // The table API lets nobody read Ana's rows, or write rows in her name.
    for (const other of [beto, caro]) {
      const answer = await fetch(`${cloud.url}/rest/v1/rq_files?select=id`, { headers: { apikey: cloud.key, authorization: `Bearer ${other.token}` } });
      assert.deepEqual(await answer.json(), []);
    }
    const forged = await fetch(`${cloud.url}/rest/v1/rq_folders`, {
      method: 'POST',
      headers: { apikey: cloud.key, authorization: `Bearer ${beto.token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ name: 'Falsa', user_id: ana.teacherId, institution_id: ana.institutionId }),
    });
    assert.equal(forged.status, 403);
    assert.equal((await forged.json()).code, '42501');
  });
});

describe('files API faults and seeds', () => {
  it('answer a fault status for the prefix, and set headers over a real download', async () => {
    const ana = await teacher('ana@a.edu');
    const root = await cloud.standin.addFolder({ userId: ana.teacherId, institutionId: ana.institutionId, name: 'Corvela-Tessaro' });
    const seeded = await cloud.standin.addFile({
      createdBy: ana.teacherId, institutionId: ana.institutionId, folderId: root, name: 'Plan.md', content: 'sembrado',
      mimeType: 'text/markdown; charset=utf-8', updatedAt: '2025-03-01T10:00:00.123Z',
    });
    assert.equal(seeded.sha256, sha('sembrado'));

    await cloud.standin.fault({ path: '/workspace/archivos', method: 'POST', status: 507, times: 1 });
    assert.equal((await ana.api.upload(root, 'Otra.md', Buffer.from('x'))).status, 507);
    assert.equal((await ana.api.upload(root, 'Otra.md', Buffer.from('x'))).status, 201, 'the fault was used up');

    const wrongTime = '2025-03-01T10:00:00.124+00:00';
    await cloud.standin.fault({ path: `/workspace/archivos/${seeded.id}/contenido`, headers: { 'X-Updated-At': wrongTime, ETag: null }, times: 1 });
    const faulty = await ana.api.download(seeded.id);
    assert.equal(faulty.status, 200);
    assert.deepEqual(faulty.body, Buffer.from('sembrado'));
    assert.equal(faulty.headers.get('x-updated-at'), wrongTime);
    assert.equal(faulty.headers.get('etag'), null);
    assert.equal(faulty.headers.get('x-content-sha256'), seeded.sha256);
    const proper = await ana.api.download(seeded.id);
    assert.equal(proper.headers.get('x-updated-at'), '2025-03-01T10:00:00.123+00:00');
    assert.equal(proper.headers.get('etag'), `"${seeded.sha256}"`);
  });

  it('seed a file row without a digest, which lists as such and has no content to download', async () => {
    const ana = await teacher('ana@a.edu');
    const root = await cloud.standin.addFolder({ userId: ana.teacherId, institutionId: ana.institutionId, name: 'Corvela-Tessaro' });
    const seeded = await cloud.standin.addFile({ createdBy: ana.teacherId, institutionId: ana.institutionId, folderId: root, name: 'informe.pdf', content: '%PDF', sha256: null });
    assert.equal(seeded.sha256, null);
    assert.deepEqual(await listed(ana, 'rq_files', 'id,sha256'), [{ id: seeded.id, sha256: null }]);
    assert.equal((await ana.api.download(seeded.id)).status, 404);
  });
});
