// What the stand-in's own tests share: a stand-in of their own for each test file, reset before
// every test; signing in over HTTP; and the page's cloud client library (installed with the page,
// in web/node_modules) made to talk to the stand-in, for the tests that use it as the page does.
import { existsSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, beforeEach } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import WebSocket from 'ws';
import { connectStandin } from '../client.mjs';
import { startStandin } from '../lib/standin.mjs';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const libraryEntry = join(top, 'web', 'node_modules', '@supabase', 'supabase-js', 'dist', 'index.mjs');

/**
 * Starts a stand-in before the file's tests and stops it after them, resetting it before each
 * test. Answers a record whose fields (running, standin, url, key) are set once it runs.
 */
export function useStandin() {
  const context = { running: null, standin: null, url: '', key: 'clave-de-la-prueba' };
  before(async () => {
    context.running = await startStandin({ port: 0, clientKey: context.key });
    context.standin = connectStandin(context.running.state);
    context.url = context.running.state.url;
  });
  after(() => context.running?.stop());
  beforeEach(() => context.standin.reset());
  return context;
}

/** The session answer of a password sign-in (it throws when the sign-in fails). */
export async function signIn({ url, key }, email, password) {
  const answer = await fetch(`${url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: key, 'content-type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  const body = await answer.json();
  if (!answer.ok) throw new Error(`sign-in of ${email} failed: ${body.message}`);
  return body;
}

let library = null;

/** The cloud client library the page uses. */
export async function cloudLibrary() {
  if (!existsSync(libraryEntry)) {
    throw new Error(`the page's cloud client library is missing (${libraryEntry}): run "npm ci --prefix web" first`);
  }
  library ??= await import(pathToFileURL(libraryEntry).href);
  return library;
}

/**
 * A client of the library for the stand-in, as the page makes it but keeping its login in memory
 * and, as Node 20 has no WebSocket of its own, with the `ws` package as its realtime transport.
 * Signed in when `email` is given. Answers {client, session}; stop it with `closeClient`.
 */
export async function libraryClient({ url, key }, { email, password } = {}) {
  const { createClient } = await cloudLibrary();
  const client = createClient(url, key, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket },
  });
  let session = null;
  if (email !== undefined) {
    const signedIn = await client.auth.signInWithPassword({ email, password });
    if (signedIn.error) throw new Error(`sign-in of ${email} failed: ${signedIn.error.message}`);
    session = signedIn.data.session;
  }
  return { client, session };
}

/** Leaves the client's channels and closes its realtime connection. */
export async function closeClient(client) {
  // The library's disconnect leaves a 10-second timer of its own running, which would keep the
  // test process alive that long: the timers made meanwhile are unref'd.
  const { setTimeout: plain } = globalThis;
  globalThis.setTimeout = (...args) => plain(...args).unref();
  try {
    await client.removeAllChannels();
  } finally {
    globalThis.setTimeout = plain;
  }
}
