// The realtime channels through the cloud client library, as the page joins them: private
// broadcast channels per user, the changes of the collection told on them, refusals, token
// refresh and expiry; and the parts of the protocol a plain WebSocket sees.
import assert from 'node:assert/strict';
import { afterEach, describe, it } from 'node:test';
import WebSocket from 'ws';
import { closeClient, libraryClient, useStandin } from '../../testing/standin.mjs';

const cloud = useStandin();
const open = [];
afterEach(async () => {
  while (open.length > 0) await closeClient(open.pop());
});

const topicOf = (teacherId) => `tessaro:usuario:${teacherId}`;

/** A signed-in library client of a teacher (new unless `ids` are given). */
async function device(email, ids = null, profile = {}) {
  const known = ids ?? (await cloud.standin.addTeacher({ email, password: 'clave', ...profile }));
  const { client, session } = await libraryClient(cloud, { email, password: 'clave' });
  open.push(client);
  return { ...known, client, session };
}

/**
 * Joins a channel; answers {statuses, messages, first}: every status and "cambio" message it
 * gets, and a promise of its first status other than "CLOSED".
 */
function join(client, topic, config = { private: true }) {
  const statuses = [];
  const messages = [];
  let settle;
  const first = new Promise((done) => { settle = done; });
  const channel = client.channel(topic, { config })
    .on('broadcast', { event: 'cambio' }, (message) => messages.push(message))
    .subscribe((status, error) => {
      statuses.push(error ? `${status}: ${error.message}` : status);
      if (status !== 'CLOSED') settle(statuses.at(-1));
    });
  return { channel, statuses, messages, first };
}

async function until(check, what, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 20));
  }
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

describe('a user channel', () => {
  it("is joined by its owner's devices and tells every change of the collection", async () => {
    const phone = await device('ana@a.edu');
    const desk = await device('ana@a.edu', phone);
    const listening = join(desk.client, topicOf(phone.teacherId));
    assert.equal(await listening.first, 'SUBSCRIBED');
    assert.deepEqual(await cloud.standin.channels(), [{ topic: topicOf(phone.teacherId), authId: phone.authId }]);

    const rpc = async (name, args) => {
      const { data, error } = await phone.client.rpc(name, args);
      assert.equal(error, null, error?.message);
      return data;
    };
    const [item] = await rpc('tessaro_agregar', { p_texto: 'https://ejemplo.org', p_institution_id: phone.institutionId });
    await rpc('tessaro_editar', { p_id: item.id, p_texto: 'Guía', p_url: 'https://ejemplo.org/guia' });
    await rpc('tessaro_borrar', { p_id: item.id });
    const seeded = await cloud.standin.addCollectionItem({ userId: phone.teacherId, institutionId: phone.institutionId, content: 'desde el teléfono' });
    await until(() => listening.messages.length === 4, 'four change messages');
    assert.deepEqual(listening.messages, [
      { type: 'broadcast', event: 'cambio', payload: { kind: 'link', action: 'added', id: item.id } },
      { type: 'broadcast', event: 'cambio', payload: { kind: 'link', action: 'changed', id: item.id } },
      { type: 'broadcast', event: 'cambio', payload: { kind: 'link', action: 'deleted', id: item.id } },
      { type: 'broadcast', event: 'cambio', payload: { kind: 'note', action: 'added', id: seeded } },
    ]);

    // What the control port sends arrives as it is given; other events go to other handlers.
    assert.equal(await cloud.standin.broadcast(topicOf(phone.teacherId), 'cambio', { kind: 'note', action: 'moved' }), 1);
    assert.equal(await cloud.standin.broadcast(topicOf(phone.teacherId), 'otro', { x: 1 }), 1);
    await until(() => listening.messages.length === 5, 'the control broadcast');
    assert.deepEqual(listening.messages[4].payload, { kind: 'note', action: 'moved' });
  });

  it("carries a device's own broadcasts to the owner's other devices only", async () => {
    const phone = await device('ana@a.edu');
    const desk = await device('ana@a.edu', phone);
    const stranger = await device('caro@b.edu');
    const sending = join(phone.client, topicOf(phone.teacherId), { private: true, broadcast: { ack: true, self: false } });
    const listening = join(desk.client, topicOf(phone.teacherId));
    const elsewhere = join(stranger.client, topicOf(stranger.teacherId));
    assert.deepEqual(await Promise.all([sending.first, listening.first, elsewhere.first]), ['SUBSCRIBED', 'SUBSCRIBED', 'SUBSCRIBED']);
    assert.equal(await sending.channel.send({ type: 'broadcast', event: 'cambio', payload: { kind: 'note', action: 'added', id: 'n1' } }), 'ok');
    await until(() => listening.messages.length === 1, 'the broadcast on the other device');
    assert.deepEqual(listening.messages[0].payload, { kind: 'note', action: 'added', id: 'n1' });
    await pause(200);
    assert.deepEqual(sending.messages, [], 'the sender does not hear itself without broadcast.self');
    assert.deepEqual(elsewhere.messages, []);
  });

  it("refuses another user's channel, a public join and a join without a signed-in user", async () => {
    const ana = await device('ana@a.edu');
    const beto = await cloud.standin.addTeacher({ email: 'beto@a.edu', password: 'clave', institutionId: ana.institutionId });
    const { client: anonymous } = await libraryClient(cloud);
    open.push(anonymous);
    for (const [what, client, topic, config, reason] of [
      ["a colleague's channel", ana.client, topicOf(beto.teacherId), { private: true }, /may not read the channel/],
      ['a channel of no user', ana.client, 'tessaro:usuario:todos', { private: true }, /may not read the channel/],
      ['a public join of the own channel', ana.client, topicOf(ana.teacherId), { private: false }, /only private channels/],
      ['no signed-in user', anonymous, topicOf(ana.teacherId), { private: true }, /access token|signed-in user/],
    ]) {
      const attempt = join(client, topic, config);
      const status = await attempt.first;
      assert.match(status, /^CHANNEL_ERROR: /, what);
      assert.match(status, reason, what);
      await client.removeChannel(attempt.channel);
    }
    assert.deepEqual(await cloud.standin.channels(), []);
    assert.equal(await cloud.standin.broadcast(topicOf(beto.teacherId), 'cambio', {}), 0);
  });

  it('takes a fresh token while joined, and ends when its token expires or passes to another user', async () => {
    await cloud.standin.setAccessTokenSeconds(2);
    const ana = await device('ana@a.edu');
    const kept = join(ana.client, topicOf(ana.teacherId));
    assert.equal(await kept.first, 'SUBSCRIBED');
    await cloud.standin.setAccessTokenSeconds(3600);
    const refreshed = await ana.client.auth.refreshSession();
    assert.equal(refreshed.error, null);
    await ana.client.realtime.setAuth(refreshed.data.session.access_token);
    await pause(2500);
    assert.deepEqual(kept.statuses, ['SUBSCRIBED'], 'the channel outlived the first token');
    await cloud.standin.broadcast(topicOf(ana.teacherId), 'cambio', { kind: 'note', action: 'added', id: 'n1' });
    await until(() => kept.messages.length === 1, 'a broadcast after the first token expired');

    const beto = await device('beto@a.edu');
    await ana.client.realtime.setAuth(beto.session.access_token);
    await until(() => kept.statuses.length > 1, 'the end of the channel');
    assert.match(kept.statuses[1], /^CHANNEL_ERROR/);
    assert.equal(await cloud.standin.broadcast(topicOf(ana.teacherId), 'cambio', {}), 0, 'the channel left the server');
  });

  it('ends when its token expires, so that the client joins again with a fresh one', async () => {
    await cloud.standin.setAccessTokenSeconds(2);
    const ana = await device('ana@a.edu');
    const expiring = join(ana.client, topicOf(ana.teacherId));
    assert.equal(await expiring.first, 'SUBSCRIBED');
    await until(() => expiring.statuses.length > 1, 'the end of the channel', 6000);
    assert.match(expiring.statuses[1], /^CHANNEL_ERROR/);
    assert.deepEqual(await cloud.standin.channels(), []);
  });

  it('is left when the client removes it, and closed when the service goes down', async () => {
    const ana = await device('ana@a.edu');
    const first = join(ana.client, topicOf(ana.teacherId));
    assert.equal(await first.first, 'SUBSCRIBED');
    assert.equal(await ana.client.removeChannel(first.channel), 'ok');
    assert.deepEqual(await cloud.standin.channels(), []);

    const second = join(ana.client, topicOf(ana.teacherId));
    assert.equal(await second.first, 'SUBSCRIBED');
    await cloud.standin.down();
    assert.deepEqual(await cloud.standin.channels(), []);
    await until(() => second.statuses.some((status) => status.startsWith('CHANNEL_ERROR')), 'the channel error of a lost connection');
    await cloud.standin.up();
  });
});

describe('the realtime connection', () => {
  /** A plain WebSocket to the service; answers {socket, frames, send}. */
  async function connect(query = `apikey=${cloud.key}&vsn=2.0.0`) {
    const socket = new WebSocket(`${cloud.url.replace('http', 'ws')}/realtime/v1/websocket?${query}`);
    const frames = [];
    socket.on('message', (data, isBinary) => frames.push(isBinary ? data : JSON.parse(data.toString('utf8'))));
    await new Promise((done, failed) => {
      socket.once('open', done);
      socket.once('unexpected-response', (request, response) => failed(Object.assign(new Error('refused'), { status: response.statusCode })));
      socket.once('error', failed);
    });
    return { socket, frames, send: (frame) => socket.send(JSON.stringify(frame)) };
  }

  it('answers heartbeats and pushes to topics not joined', async () => {
    const { socket, frames, send } = await connect();
    send([null, '1', 'phoenix', 'heartbeat', {}]);
    send([null, '2', 'realtime:tessaro:usuario:x', 'broadcast', { type: 'broadcast', event: 'cambio', payload: {} }]);
    await until(() => frames.length === 2, 'two replies');
    assert.deepEqual(frames, [
      [null, '1', 'phoenix', 'phx_reply', { status: 'ok', response: {} }],
      [null, '2', 'realtime:tessaro:usuario:x', 'phx_reply', { status: 'error', response: { reason: 'unmatched topic' } }],
    ]);
    socket.close();
  });

  it('wants the client key, and can be refused by a fault', async () => {
    for (const [query, status] of [['vsn=2.0.0', 401], ['apikey=otra&vsn=2.0.0', 401], [`apikey=${cloud.key}&vsn=9.9.9`, 400]]) {
      await assert.rejects(connect(query), (error) => error.status === status, query);
    }
    await cloud.standin.fault({ path: '/realtime/v1', status: 503, times: 1 });
    await assert.rejects(connect(), (error) => error.status === 503);
    (await connect()).socket.close();
    assert.ok((await cloud.standin.requests()).some((request) => request.path.startsWith('/realtime/v1/websocket?')));
  });
});
