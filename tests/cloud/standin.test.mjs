// The stand-in itself: the sign-in service's answers, the gateway's key check, the row-level
// rules of the tables, and the fault switches, all through its real entry point.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { connectStandin } from './client.mjs';
import { startStandin } from './lib/standin.mjs';
import { signToken } from './lib/tokens.mjs';

let running;
let standin;
let url;
let key;

before(async () => {
  running = await startStandin({ port: 0, clientKey: 'clave-de-la-prueba' });
  standin = connectStandin(running.state);
  ({ url, clientKey: key } = running.state);
});
after(() => running?.stop());
beforeEach(() => standin.reset());

function claimsOf(token) {
  return JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString('utf8'));
}

async function auth(path, { body, token, method = 'POST', apikey = key } = {}) {
  const headers = { 'content-type': 'application/json' };
  if (apikey !== null) headers.apikey = apikey;
  if (token) headers.authorization = `Bearer ${token}`;
  const answer = await fetch(`${url}/auth/v1${path}`, { method, headers, body: body && JSON.stringify(body) });
  const text = await answer.text();
  return { status: answer.status, version: answer.headers.get('x-supabase-api-version'), body: text ? JSON.parse(text) : null };
}

const signIn = (email, password) => auth('/token?grant_type=password', { body: { email, password } });

async function rest(path, { token = key, method = 'GET', body, prefer } = {}) {
  const headers = { apikey: key, authorization: `Bearer ${token}`, 'content-type': 'application/json' };
  if (prefer) headers.prefer = prefer;
  const answer = await fetch(`${url}/rest/v1${path}`, { method, headers, body: body && JSON.stringify(body) });
  const text = await answer.text();
  return { status: answer.status, body: text ? JSON.parse(text) : null };
}

describe('password sign-in', () => {
  it('answers a session whose access token names the account, and refuses wrong credentials alike', async () => {
    const { authId } = await standin.addTeacher({ email: 'ana@escuela.edu', password: 'clave segura' });
    const ok = await signIn('Ana@Escuela.edu', 'clave segura');
    assert.equal(ok.status, 200);
    assert.equal(ok.body.user.id, authId);
    assert.equal(ok.body.token_type, 'bearer');
    const claims = claimsOf(ok.body.access_token);
    assert.equal(claims.sub, authId);
    assert.equal(claims.role, 'authenticated');
    assert.equal(claims.exp, ok.body.expires_at);

    for (const [email, password] of [
      ['ana@escuela.edu', 'otra clave'],
      ['nadie@escuela.edu', 'clave segura'],
      ['ana@escuela.edu', ''],
    ]) {
      const refused = await signIn(email, password);
      assert.equal(refused.status, 400, email + password);
      assert.equal(refused.version, '2024-01-01');
      assert.deepEqual(refused.body, { code: 'invalid_credentials', message: 'Invalid login credentials' });
    }
  });

  it('turns a refresh token into a new session once, and sign-out ends the session', async () => {
    await standin.addTeacher({ email: 'ana@escuela.edu', password: 'clave' });
    const first = (await signIn('ana@escuela.edu', 'clave')).body;
    const second = await auth('/token?grant_type=refresh_token', { body: { refresh_token: first.refresh_token } });
    assert.equal(second.status, 200);
    assert.equal(claimsOf(second.body.access_token).session_id, claimsOf(first.access_token).session_id);
    const reused = await auth('/token?grant_type=refresh_token', { body: { refresh_token: first.refresh_token } });
    assert.equal(reused.status, 400);
    assert.equal(reused.body.code, 'refresh_token_not_found');

    assert.equal((await auth('/user', { method: 'GET', token: second.body.access_token })).body.email, 'ana@escuela.edu');
    assert.equal((await auth('/logout?scope=local', { token: second.body.access_token })).status, 204);
    const gone = await auth('/user', { method: 'GET', token: second.body.access_token });
    assert.equal(gone.status, 403);
    assert.equal(gone.body.code, 'session_not_found');
    const refreshAfter = await auth('/token?grant_type=refresh_token', { body: { refresh_token: second.body.refresh_token } });
    assert.equal(refreshAfter.body.code, 'refresh_token_not_found');
  });

  it('refuses the user endpoint without a token, with a forged one and with an expired one', async () => {
    const authId = await standin.addAccount({ email: 'ana@escuela.edu', password: 'clave' });
    const claims = { sub: authId, role: 'authenticated', session_id: null };
    const cases = [
      [undefined, 401, 'no_authorization'],
      [signToken({ ...claims, exp: Math.floor(Date.now() / 1000) + 60 }, 'otro secreto'), 403, 'bad_jwt'],
      [signToken({ ...claims, exp: Math.floor(Date.now() / 1000) - 1 }, running.state.jwtSecret), 403, 'bad_jwt'],
    ];
    for (const [token, status, code] of cases) {
      const answer = await auth('/user', { method: 'GET', token });
      assert.equal(answer.status, status);
      assert.equal(answer.body.code, code);
    }
  });
});

describe('the gateway', () => {
  it('wants the client key on every prefix', async () => {
    for (const apikey of [null, 'otra-clave']) {
      assert.equal((await auth('/token?grant_type=password', { apikey, body: {} })).status, 401);
      const answer = await fetch(`${url}/rest/v1/rq_users`, apikey ? { headers: { apikey } } : {});
      assert.equal(answer.status, 401);
    }
  });

  it('answers preflight requests for the page', async () => {
    const answer = await fetch(`${url}/rest/v1/rq_users`, {
      method: 'OPTIONS',
      headers: { origin: 'tessaro://localhost', 'access-control-request-headers': 'apikey, authorization' },
    });
    assert.equal(answer.status, 204);
    assert.equal(answer.headers.get('access-control-allow-origin'), 'tessaro://localhost');
    assert.match(answer.headers.get('access-control-allow-headers'), /apikey/);
  });
});

describe('row-level rules', () => {
  async function school() {
    const mine = await standin.addTeacher({ email: 'ana@a.edu', password: 'clave', name: 'Ana', institutionName: 'A' });
    const colleague = await standin.addTeacher({ email: 'beto@a.edu', password: 'clave', institutionId: mine.institutionId });
    const stranger = await standin.addTeacher({ email: 'caro@b.edu', password: 'clave', institutionName: 'B' });
    const token = (await signIn('ana@a.edu', 'clave')).body.access_token;
    return { mine, colleague, stranger, token };
  }

  it('lets a user read the profiles and the name of its own institution only', async () => {
    const { mine, colleague, token } = await school();
    const users = await rest('/rq_users?select=id&order=email', { token });
    assert.deepEqual(users.body.map((row) => row.id), [mine.teacherId, colleague.teacherId]);
    const institutions = await rest('/rq_institutions?select=id,name', { token });
    assert.deepEqual(institutions.body, [{ id: mine.institutionId, name: 'A' }]);
    assert.deepEqual((await rest('/rq_users?select=id')).body, [], 'anonymous requests see no profile');
  });

  it('lets a teacher add board notes only as itself, in its own institution', async () => {
    const { mine, colleague, stranger, token } = await school();
    const note = (teacher, institution) => ({ teacher_id: teacher, institution_id: institution, title: 't', note: 'n' });
    const added = await rest('/assistant_notes?select=id', {
      token, method: 'POST', body: note(mine.teacherId, mine.institutionId), prefer: 'return=representation',
    });
    assert.equal(added.status, 201);
    for (const [teacher, institution] of [
      [colleague.teacherId, mine.institutionId],
      [stranger.teacherId, stranger.institutionId],
      [mine.teacherId, stranger.institutionId],
    ]) {
      const refused = await rest('/assistant_notes', { token, method: 'POST', body: note(teacher, institution) });
      assert.equal(refused.status, 403);
      assert.equal(refused.body.code, '42501');
    }
    assert.equal((await standin.rows('assistant_notes')).length, 1);
    const strangerToken = (await signIn('caro@b.edu', 'clave')).body.access_token;
    assert.deepEqual((await rest('/assistant_notes?select=id', { token: strangerToken })).body, []);
  });
});

describe('fault switches', () => {
  it('answer a status for a number of requests, then let the service answer', async () => {
    await standin.fault({ path: '/rest/v1/rq_users', status: 503, body: { message: 'en mantenimiento' }, times: 2 });
    assert.equal((await rest('/rq_institutions?select=id')).status, 200, 'another path is not touched');
    assert.deepEqual(await rest('/rq_users?select=id'), { status: 503, body: { message: 'en mantenimiento' } });
    assert.equal((await rest('/rq_users?select=id')).status, 503);
    assert.equal((await rest('/rq_users?select=id')).status, 200);
  });

  it('send a malformed body, drop the connection, or delay the answer', async () => {
    await standin.fault({ path: '/rest/v1/rq_users', malformed: true, times: 1 });
    const malformed = await fetch(`${url}/rest/v1/rq_users`, { headers: { apikey: key } });
    await assert.rejects(malformed.json(), SyntaxError);

    await standin.fault({ path: '/auth/v1', drop: true, times: 1 });
    await assert.rejects(signIn('ana@escuela.edu', 'clave'), TypeError);

    await standin.fault({ path: '/rest/v1', delayMs: 300, times: 1 });
    const start = Date.now();
    assert.equal((await rest('/rq_users?select=id')).status, 200);
    assert.ok(Date.now() - start >= 290);
  });

  it('take the whole service down and up again', async () => {
    await rest('/rq_users?select=id'); // a kept-alive connection must not outlive the service
    await standin.down();
    await assert.rejects(rest('/rq_users?select=id'), (error) => error.cause?.code === 'ECONNREFUSED');
    await standin.up();
    assert.equal((await rest('/rq_users?select=id')).status, 200);
  });

  it('keep a log of what the cloud received', async () => {
    await rest('/rq_users?select=id');
    await signIn('x@y.z', 'w');
    assert.deepEqual(await standin.requests(), [
      { method: 'GET', path: '/rest/v1/rq_users?select=id' },
      { method: 'POST', path: '/auth/v1/token?grant_type=password' },
    ]);
  });
});
