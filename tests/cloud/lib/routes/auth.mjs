// The password sign-in service under /auth/v1: the password and refresh-token grants, the signed-in
// user, and sign-out. Its error answers have the real service's form for API version 2024-01-01
// (the version the client library asks for): the HTTP status, and a body with the error's `code`
// and `message`, the response naming the version in "X-Supabase-Api-Version".
import { randomBytes } from 'node:crypto';
import { bearerToken, readJson, sendJson } from '../http.mjs';
import { signToken, verifyToken } from '../tokens.mjs';

const apiVersion = '2024-01-01';

class AuthFailure extends Error {
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

function userRecord(row) {
  const created = row.created_at.toISOString();
  return {
    id: row.id,
    aud: 'authenticated',
    role: 'authenticated',
    email: row.email,
    email_confirmed_at: created,
    phone: '',
    confirmed_at: created,
    last_sign_in_at: row.last_sign_in_at?.toISOString() ?? null,
    app_metadata: { provider: 'email', providers: ['email'] },
    user_metadata: {},
    identities: [],
    created_at: created,
    updated_at: row.updated_at.toISOString(),
    is_anonymous: false,
  };
}

/**
 * The /auth/v1 route. `pool`: a pg pool of the cluster; `settings`: {jwtSecret, issuer,
 * accessTokenSeconds} (read on every request, so tests can change the token lifetime).
 */
export function authRoute({ pool, settings }) {
  async function newSession(user, sessionId) {
    const refreshToken = randomBytes(16).toString('hex');
    await pool.query('insert into auth.refresh_tokens (token, session_id) values ($1, $2)', [refreshToken, sessionId]);
    const now = Math.floor(Date.now() / 1000);
    const expiresAt = now + settings.accessTokenSeconds;
    const accessToken = signToken({
      aud: 'authenticated',
      iss: settings.issuer,
      iat: now,
      exp: expiresAt,
      sub: user.id,
      email: user.email,
      phone: '',
      app_metadata: { provider: 'email', providers: ['email'] },
      user_metadata: {},
      role: 'authenticated',
      aal: 'aal1',
      amr: [{ method: 'password', timestamp: now }],
      session_id: sessionId,
      is_anonymous: false,
    }, settings.jwtSecret);
    return {
      access_token: accessToken,
      token_type: 'bearer',
      expires_in: settings.accessTokenSeconds,
      expires_at: expiresAt,
      refresh_token: refreshToken,
      user: userRecord(user),
    };
  }

  async function passwordGrant(body) {
    const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
    const password = typeof body.password === 'string' ? body.password : '';
    if (email === '') throw new AuthFailure(400, 'validation_failed', 'missing email or phone');
    // Wrong e-mail and wrong password answer alike, so the answer tells nobody which accounts exist.
    const found = await pool.query(
      `update auth.users set last_sign_in_at = now()
        where lower(email) = $1 and encrypted_password = crypt($2, encrypted_password)
        returning *`,
      [email, password],
    );
    if (found.rowCount === 0) throw new AuthFailure(400, 'invalid_credentials', 'Invalid login credentials');
    const user = found.rows[0];
    const session = await pool.query('insert into auth.sessions (user_id) values ($1) returning id', [user.id]);
    return newSession(user, session.rows[0].id);
  }

  async function refreshGrant(body) {
    const token = typeof body.refresh_token === 'string' ? body.refresh_token : '';
    const used = await pool.query(
      `update auth.refresh_tokens set revoked = true
        where token = $1 and not revoked
        returning session_id`,
      [token],
    );
    if (used.rowCount === 0) {
      throw new AuthFailure(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
    }
    const sessionId = used.rows[0].session_id;
    const user = await pool.query(
      'select u.* from auth.users u join auth.sessions s on s.user_id = u.id where s.id = $1',
      [sessionId],
    );
    return newSession(user.rows[0], sessionId);
  }

  // The claims of the request's token; the session it names must still exist.
  async function signedIn(request) {
    const token = bearerToken(request);
    if (token === null) throw new AuthFailure(401, 'no_authorization', 'This endpoint requires a valid Bearer token');
    const checked = verifyToken(token, settings.jwtSecret);
    if (checked.error) throw new AuthFailure(403, 'bad_jwt', `invalid JWT: ${checked.error}`);
    const { claims } = checked;
    if (claims.role !== 'authenticated' || typeof claims.sub !== 'string') {
      throw new AuthFailure(403, 'bad_jwt', 'invalid claim: missing sub claim');
    }
    return claims;
  }

  async function currentUser(request) {
    const claims = await signedIn(request);
    const session = await pool.query('select 1 from auth.sessions where id = $1', [claims.session_id ?? null]);
    if (session.rowCount === 0) throw new AuthFailure(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
    const user = await pool.query('select * from auth.users where id = $1', [claims.sub]);
    if (user.rowCount === 0) throw new AuthFailure(403, 'user_not_found', 'User from sub claim in JWT does not exist');
    return userRecord(user.rows[0]);
  }

  async function signOut(request, scope) {
    const claims = await signedIn(request);
    if (scope === 'local') {
      await pool.query('delete from auth.sessions where id = $1', [claims.session_id ?? null]);
    } else if (scope === 'others') {
      await pool.query('delete from auth.sessions where user_id = $1 and id <> $2', [claims.sub, claims.session_id ?? null]);
    } else if (scope === 'global') {
      await pool.query('delete from auth.sessions where user_id = $1', [claims.sub]);
    } else {
      throw new AuthFailure(400, 'validation_failed', 'invalid scope');
    }
  }

  return {
    prefix: '/auth/v1',
    clientKey: true,
    async handle(request, response, path) {
      const url = new URL(path, 'http://standin');
      const headers = { 'X-Supabase-Api-Version': apiVersion };
      try {
        if (request.method === 'POST' && url.pathname === '/token') {
          const body = await readJson(request);
          const grant = url.searchParams.get('grant_type');
          if (grant === 'password') return sendJson(response, 200, await passwordGrant(body), headers);
          if (grant === 'refresh_token') return sendJson(response, 200, await refreshGrant(body), headers);
          throw new AuthFailure(400, 'validation_failed', 'unsupported_grant_type');
        }
        if (request.method === 'GET' && url.pathname === '/user') {
          return sendJson(response, 200, await currentUser(request), headers);
        }
        if (request.method === 'POST' && url.pathname === '/logout') {
          await signOut(request, url.searchParams.get('scope') ?? 'global');
          response.writeHead(204, headers);
          return response.end();
        }
        throw new AuthFailure(404, 'not_found', 'Not Found');
      } catch (error) {
        if (!(error instanceof AuthFailure)) throw error;
        sendJson(response, error.status, { code: error.code, message: error.message }, headers);
      }
    },
  };
}
