// The backend's files API under /workspace/archivos: the personal folders and files of the
// signed-in user within the institution named by "x-corvela-institution-id". Every request wants
// the user's access token as its bearer; its SQL runs as that user (lib/caller.mjs), so the row
// rules of rq_folders and rq_files decide what it may see and change. File bytes live in the
// content store (lib/contentStore.mjs).
//
//   GET    /carpetas/raiz-de-notas        the notes root folder                 200 folder, 404
//   PATCH  /carpetas/{id}/raiz-de-notas   rename the earlier root to the root    200 folder, 404, 409
//   POST   /carpetas                      create a folder (JSON)                 201 folder, 404, 409
//   DELETE /carpetas/{id}                 delete a folder with everything in it  200, 404
//   POST   /                              upload a file (multipart)              201 file, 404, 409, 413
//   PUT    /{id}                          replace a file's content (multipart)   200 file with conflicto
//   GET    /{id}/contenido                the content, with its digest and time  200 bytes, 404
//   DELETE /{id}                          delete a file                          200, 404
//
// A folder answer is the folder's row with `ok`; a file answer is {ok, archivo: the file's row},
// and a replace adds `conflicto`: true when `version_vista` was no longer the file's content (the
// content is replaced all the same: the client has decided that its version wins). Failures
// answer {ok: false, message}.
import { asCaller } from '../caller.mjs';
import { bearerToken, readBytes, readJson, sendJson } from '../http.mjs';
import { boundaryOf, parseMultipart } from '../multipart.mjs';
import { verifyToken } from '../tokens.mjs';

export const prefix = '/workspace/archivos';
export const institutionHeader = 'x-corvela-institution-id';
/** The name of the notes root, which the root lookup finds and the root rename gives. */
export const notesRootName = 'Corvela-Tessaro';
/** The largest file the store takes, unless a test sets another limit (settings.maxFileBytes). */
export const defaultMaxFileBytes = 52428800;

const personal = 'personal';
const uuidPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const digestPattern = /^[0-9a-f]{64}$/i;
// Room for the multipart framing around a file of the largest size.
const formOverheadBytes = 1024 * 1024;

class ApiFailure extends Error {
  constructor(status, message, headers = {}) {
    super(message);
    this.status = status;
    this.headers = headers;
  }
}

/** A name the store keeps: not empty, not "." or "..", no "/" and no control character. */
export function isStoreName(name) {
  return typeof name === 'string' && name.length > 0 && name.length <= 255 && name !== '.' && name !== '..'
    && !/[/\u0000-\u001f\u007f]/.test(name);
}

function callerClaims(request, secret) {
  const token = bearerToken(request);
  if (token === null) throw new ApiFailure(401, 'this API wants a bearer access token', { 'WWW-Authenticate': 'Bearer' });
  const checked = verifyToken(token, secret);
  if (checked.error) throw new ApiFailure(401, `invalid JWT: ${checked.error}`, { 'WWW-Authenticate': 'Bearer error="invalid_token"' });
  if (checked.claims.role !== 'authenticated' || typeof checked.claims.sub !== 'string') {
    throw new ApiFailure(401, 'this API wants the access token of a signed-in user');
  }
  return checked.claims;
}

function institutionOf(request) {
  const value = request.headers[institutionHeader];
  if (typeof value !== 'string' || value.trim() === '') throw new ApiFailure(400, `the header "${institutionHeader}" is missing`);
  if (!uuidPattern.test(value.trim())) throw new ApiFailure(400, `the header "${institutionHeader}" is not an institution id`);
  return value.trim();
}

/** The caller's profile within the institution: the owner of what the request reads and writes. */
async function ownerIn(client, institution) {
  const found = await client.query(
    `select id from public.rq_users where auth_id = auth.uid() and institution_id = $1
      order by created_at, id limit 1`,
    [institution],
  );
  if (found.rowCount === 0) throw new ApiFailure(403, 'the account has no profile in that institution');
  return found.rows[0].id;
}

// Writes of one owner go one at a time, so two requests cannot both take one free name.
async function lockOwner(client, owner) {
  await client.query('select pg_advisory_xact_lock(hashtext($1))', [owner]);
}

function checkId(id) {
  if (!uuidPattern.test(id)) throw new ApiFailure(404, 'no such file or folder');
  return id;
}

// The parts of a multipart body: {get(name)} answering a text, a file {name, type, bytes}, or null.
async function readForm(request, maxFileBytes) {
  const boundary = boundaryOf(request.headers['content-type']);
  if (boundary === null) throw new ApiFailure(400, 'the body must be multipart/form-data');
  const limit = maxFileBytes + formOverheadBytes;
  if (Number(request.headers['content-length']) > limit) throw new ApiFailure(413, 'the file is larger than the store takes');
  let body;
  try {
    body = await readBytes(request, limit);
  } catch (error) {
    if (error.status === 413) throw new ApiFailure(413, 'the file is larger than the store takes');
    throw error;
  }
  let parts;
  try {
    parts = parseMultipart(body, boundary);
  } catch (error) {
    throw new ApiFailure(400, `the multipart body cannot be read: ${error.message}`);
  }
  return {
    get(name) {
      const part = parts.get(name);
      if (part === undefined) return null;
      return part.filename === undefined ? part.value : { name: part.filename, type: part.type, bytes: part.bytes };
    },
  };
}

function formFile(form, maxFileBytes) {
  const file = form.get('file');
  if (file === null || typeof file === 'string') throw new ApiFailure(400, 'the "file" part is missing');
  if (file.bytes.length === 0) throw new ApiFailure(400, 'the file is empty');
  if (file.bytes.length > maxFileBytes) throw new ApiFailure(413, 'the file is larger than the store takes');
  return { name: file.name, type: file.type || 'application/octet-stream', bytes: file.bytes };
}

// Rows go out as PostgreSQL writes them as JSON, as the table API does, so times read alike.
const asJson = 'to_jsonb(f) as row';
// A write always moves a file's time forward, also within one millisecond of the last one.
const nextUpdatedAt = "greatest(date_trunc('milliseconds', clock_timestamp()), f.updated_at + interval '1 millisecond')";

/**
 * The /workspace/archivos route. `pool`: a pg pool of the cluster; `store`: the ContentStore;
 * `settings`: {jwtSecret, maxFileBytes} (read on every request).
 */
export function filesRoute({ pool, store, settings }) {
  async function findRoot({ claims, institution }) {
    return asCaller(pool, claims, async (client) => {
      const owner = await ownerIn(client, institution);
      const found = await client.query(
        `select ${asJson} from public.rq_folders f
          where f.user_id = $1 and f.institution_id = $2 and f.scope = $3 and f.parent_id is null and f.name = $4
          order by f.created_at, f.id limit 1`,
        [owner, institution, personal, notesRootName],
      );
      if (found.rowCount === 0) throw new ApiFailure(404, 'there is no notes root');
      return [200, { ok: true, ...found.rows[0].row }];
    });
  }

  async function renameRoot({ claims, institution, id, request }) {
    const body = await readJson(request);
    if (body.category !== personal) throw new ApiFailure(400, `"category" must be "${personal}"`);
    if (body.name !== notesRootName) throw new ApiFailure(400, `only the notes root is named here: "name" must be "${notesRootName}"`);
    if (typeof body.previous_name !== 'string') throw new ApiFailure(400, '"previous_name" must be a text');
    return asCaller(pool, claims, async (client) => {
      const owner = await ownerIn(client, institution);
      await lockOwner(client, owner);
      const found = await client.query(
        `select ${asJson} from public.rq_folders f
          where f.id = $1 and f.user_id = $2 and f.institution_id = $3 and f.scope = $4 for update`,
        [id, owner, institution, personal],
      );
      if (found.rowCount === 0) throw new ApiFailure(404, 'no such folder');
      const folder = found.rows[0].row;
      if (folder.parent_id !== null) throw new ApiFailure(409, 'the folder is not a top-level folder');
      if (folder.name === body.name) return [200, { ok: true, ...folder }];
      if (folder.name !== body.previous_name) throw new ApiFailure(409, 'the folder is no longer named "previous_name"');
      const taken = await client.query(
        `select 1 from public.rq_folders
          where user_id = $1 and institution_id = $2 and scope = $3 and parent_id is null and name = $4`,
        [owner, institution, personal, body.name],
      );
      if (taken.rowCount > 0) throw new ApiFailure(409, `a top-level folder is already named "${body.name}"`);
      const renamed = await client.query(
        `update public.rq_folders f set name = $2, updated_at = ${nextUpdatedAt} where f.id = $1 returning ${asJson}`,
        [id, body.name],
      );
      return [200, { ok: true, ...renamed.rows[0].row }];
    });
  }

  async function createFolder({ claims, institution, request }) {
    const body = await readJson(request);
    if (body.category !== personal) throw new ApiFailure(400, `"category" must be "${personal}"`);
    if (!isStoreName(body.name)) throw new ApiFailure(400, '"name" is not a name the store takes');
    const parent = body.parent_id ?? null;
    if (parent !== null && (typeof parent !== 'string' || !uuidPattern.test(parent))) {
      throw new ApiFailure(400, '"parent_id" must be a folder id or null');
    }
    return asCaller(pool, claims, async (client) => {
      const owner = await ownerIn(client, institution);
      await lockOwner(client, owner);
      if (parent !== null) {
        const found = await client.query(
          'select 1 from public.rq_folders where id = $1 and user_id = $2 and institution_id = $3 and scope = $4',
          [parent, owner, institution, personal],
        );
        if (found.rowCount === 0) throw new ApiFailure(404, 'the parent folder does not exist');
      }
      const taken = await client.query(
        `select 1 from public.rq_folders
          where user_id = $1 and institution_id = $2 and scope = $3 and parent_id is not distinct from $4 and name = $5`,
        [owner, institution, personal, parent, body.name],
      );
      if (taken.rowCount > 0) throw new ApiFailure(409, 'a folder of that name is already there');
      const added = await client.query(
        `insert into public.rq_folders as f (institution_id, user_id, scope, name, parent_id)
         values ($1, $2, $3, $4, $5) returning ${asJson}`,
        [institution, owner, personal, body.name, parent],
      );
      return [201, { ok: true, ...added.rows[0].row }];
    });
  }

  async function deleteFolder({ claims, institution, id }) {
    return asCaller(pool, claims, async (client) => {
      const owner = await ownerIn(client, institution);
      const removed = await client.query(
        'delete from public.rq_folders where id = $1 and user_id = $2 and institution_id = $3 returning id',
        [id, owner, institution],
      );
      if (removed.rowCount === 0) throw new ApiFailure(404, 'no such folder');
      return [200, { ok: true }];
    });
  }

  async function upload({ claims, institution, request }) {
    const form = await readForm(request, settings.maxFileBytes);
    if (form.get('category') !== personal) throw new ApiFailure(400, `"category" must be "${personal}"`);
    const folderText = form.get('folder_id');
    const folder = typeof folderText === 'string' && folderText !== '' ? folderText : null;
    if (folder !== null && !uuidPattern.test(folder)) throw new ApiFailure(400, '"folder_id" must be a folder id');
    const file = formFile(form, settings.maxFileBytes);
    if (!isStoreName(file.name)) throw new ApiFailure(400, 'the file name is not a name the store takes');
    const digest = await store.put(file.bytes);
    return asCaller(pool, claims, async (client) => {
      const owner = await ownerIn(client, institution);
      await lockOwner(client, owner);
      if (folder !== null) {
        const found = await client.query(
          'select 1 from public.rq_folders where id = $1 and user_id = $2 and institution_id = $3 and scope = $4',
          [folder, owner, institution, personal],
        );
        if (found.rowCount === 0) throw new ApiFailure(404, 'the folder does not exist');
      }
      const taken = await client.query(
        `select 1 from public.rq_files
          where created_by = $1 and institution_id = $2 and folder_id is not distinct from $3 and name = $4`,
        [owner, institution, folder, file.name],
      );
      if (taken.rowCount > 0) throw new ApiFailure(409, 'a file of that name is already there');
      const added = await client.query(
        `insert into public.rq_files as f (institution_id, created_by, category, folder_id, name, sha256, size, mime_type)
         values ($1, $2, $3, $4, $5, $6, $7, $8) returning ${asJson}`,
        [institution, owner, personal, folder, file.name, digest, file.bytes.length, file.type],
      );
      return [201, { ok: true, archivo: added.rows[0].row }];
    });
  }

  async function replace({ claims, institution, id, request }) {
    const form = await readForm(request, settings.maxFileBytes);
    const seen = form.get('version_vista');
    if (typeof seen !== 'string' || !digestPattern.test(seen)) {
      throw new ApiFailure(400, '"version_vista" must be the SHA-256 digest the change started from');
    }
    const file = formFile(form, settings.maxFileBytes);
    const digest = await store.put(file.bytes);
    return asCaller(pool, claims, async (client) => {
      const owner = await ownerIn(client, institution);
      await lockOwner(client, owner);
      const found = await client.query(
        'select sha256 from public.rq_files where id = $1 and created_by = $2 and institution_id = $3 for update',
        [id, owner, institution],
      );
      if (found.rowCount === 0) throw new ApiFailure(404, 'no such file');
      const current = found.rows[0].sha256;
      const conflict = typeof current !== 'string' || current.toLowerCase() !== seen.toLowerCase();
      const changed = await client.query(
        `update public.rq_files f set sha256 = $2, size = $3, mime_type = $4, updated_at = ${nextUpdatedAt}
          where f.id = $1 returning ${asJson}`,
        [id, digest, file.bytes.length, file.type],
      );
      return [200, { ok: true, archivo: changed.rows[0].row, conflicto: conflict }];
    });
  }

  async function download({ claims, institution, id, response }) {
    const row = await asCaller(pool, claims, async (client) => {
      const owner = await ownerIn(client, institution);
      const found = await client.query(
        `select ${asJson} from public.rq_files f where f.id = $1 and f.created_by = $2 and f.institution_id = $3`,
        [id, owner, institution],
      );
      if (found.rowCount === 0) throw new ApiFailure(404, 'no such file');
      return found.rows[0].row;
    });
    const digest = typeof row.sha256 === 'string' ? row.sha256.toLowerCase() : null;
    const size = digest === null ? null : await store.size(digest);
    if (size === null) throw new ApiFailure(404, 'the file has no content in the store');
    response.writeHead(200, {
      'Content-Type': row.mime_type,
      'Content-Length': size,
      'X-Content-SHA256': digest,
      ETag: `"${digest}"`,
      // The row's own text, as the table API gives it, so both read as one time.
      'X-Updated-At': row.updated_at,
      'Cache-Control': 'no-store',
    });
    await new Promise((done) => {
      const stream = store.read(digest);
      stream.on('error', () => { response.destroy(); done(); });
      response.on('close', done);
      stream.pipe(response);
    });
    return null;
  }

  async function deleteFile({ claims, institution, id }) {
    return asCaller(pool, claims, async (client) => {
      const owner = await ownerIn(client, institution);
      const removed = await client.query(
        'delete from public.rq_files where id = $1 and created_by = $2 and institution_id = $3 returning id',
        [id, owner, institution],
      );
      if (removed.rowCount === 0) throw new ApiFailure(404, 'no such file');
      return [200, { ok: true }];
    });
  }

  // [path pattern, {method: handler}]; "{id}" takes one id segment.
  const table = [
    [['carpetas', 'raiz-de-notas'], { GET: findRoot }],
    [['carpetas', '{id}', 'raiz-de-notas'], { PATCH: renameRoot }],
    [['carpetas'], { POST: createFolder }],
    [['carpetas', '{id}'], { DELETE: deleteFolder }],
    [[], { POST: upload }],
    [['{id}', 'contenido'], { GET: download }],
    [['{id}'], { PUT: replace, DELETE: deleteFile }],
  ];

  function match(segments) {
    for (const [pattern, methods] of table) {
      if (pattern.length !== segments.length) continue;
      let id = null;
      const fits = pattern.every((part, index) => {
        if (part !== '{id}') return part === segments[index];
        id = segments[index];
        return true;
      });
      if (fits) return { methods, id };
    }
    return null;
  }

  return {
    prefix,
    // The client of this API sends the user's token, not the service's client key.
    clientKey: false,
    async handle(request, response, path) {
      const url = new URL(path || '/', 'http://standin');
      try {
        let segments;
        try {
          segments = url.pathname.split('/').filter((part) => part !== '').map((part) => decodeURIComponent(part));
        } catch {
          throw new ApiFailure(404, 'no such path');
        }
        const found = match(segments);
        if (!found) throw new ApiFailure(404, `no files API under ${prefix}${url.pathname}`);
        const handler = found.methods[request.method];
        if (!handler) throw new ApiFailure(405, `${request.method} is not offered here`, { Allow: Object.keys(found.methods).join(', ') });
        const claims = callerClaims(request, settings.jwtSecret);
        const institution = institutionOf(request);
        const id = found.id === null ? null : checkId(found.id);
        const answer = await handler({ claims, institution, id, request, response });
        if (answer !== null) sendJson(response, answer[0], answer[1]);
      } catch (error) {
        if (!(error instanceof ApiFailure)) throw error;
        if (response.headersSent) {
          response.destroy();
          return;
        }
        sendJson(response, error.status, { ok: false, message: error.message }, error.headers);
      }
    },
  };
}
