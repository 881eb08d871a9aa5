// HS256 tokens as the cloud database service issues them: the sign-in service signs them and
// PostgREST checks them with the same secret.
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

const encode = (value) => Buffer.from(JSON.stringify(value)).toString('base64url');

/** A new random secret, long enough for HS256. */
export function newSecret() {
  return randomBytes(48).toString('base64url');
}

/** Signs `claims` (iat added when missing). */
export function signToken(claims, secret) {
  const body = { iat: Math.floor(Date.now() / 1000), ...claims };
  const unsigned = `${encode({ alg: 'HS256', typ: 'JWT' })}.${encode(body)}`;
  const signature = createHmac('sha256', secret).update(unsigned).digest('base64url');
  return `${unsigned}.${signature}`;
}

/**
 * The claims of a token signed with `secret` that has not expired, or an error text that says why
 * not (the texts the real service gives after "invalid JWT: ").
 */
export function verifyToken(token, secret, now = Date.now()) {
  const parts = typeof token === 'string' ? token.split('.') : [];
  if (parts.length !== 3) return { error: 'unable to parse or verify signature, token is malformed' };
  const [header, body, signature] = parts;
  let claims;
  try {
    const head = JSON.parse(Buffer.from(header, 'base64url').toString('utf8'));
    if (head.alg !== 'HS256') return { error: 'unable to parse or verify signature, signing method is invalid' };
    claims = JSON.parse(Buffer.from(body, 'base64url').toString('utf8'));
  } catch {
    return { error: 'unable to parse or verify signature, token is malformed' };
  }
  const expected = createHmac('sha256', secret).update(`${header}.${body}`).digest();
  const given = Buffer.from(signature, 'base64url');
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) {
    return { error: 'unable to parse or verify signature, signature is invalid' };
  }
  if (typeof claims.exp === 'number' && claims.exp * 1000 <= now) {
    return { error: 'unable to parse or verify signature, token has invalid claims: token is expired' };
  }
  return { claims };
}
