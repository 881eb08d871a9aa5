// The realtime service under /realtime/v1: private broadcast channels over one WebSocket per
// client, speaking the channel protocol of the client library ("/websocket?apikey=…&vsn=…";
// serializer 2.0.0, where text frames are [join_ref, ref, topic, event, payload] and a client's
// broadcast may come as a binary frame; 1.0.0, where frames are JSON objects).
//
//   phx_join      {config: {private: true, broadcast: {self, ack}, ...}, access_token}: joined when
//                 the token is a signed-in user's and realtime.can_subscribe(topic) holds for it,
//                 run as that user; otherwise the reply is an error with a `reason`
//   heartbeat     on the topic "phoenix": answered "ok"
//   access_token  {access_token}: a fresh token for a joined channel; one that is not valid, or
//                 whose user may not read the channel, ends the channel (phx_error)
//   broadcast     {type: "broadcast", event, payload}: sent to the channel's other members (to
//                 the sender too with config.broadcast.self; answered with config.broadcast.ack)
//   phx_leave     leaves the channel
//
// A channel also ends (phx_error) when its token expires, so the client joins again with a fresh
// one. Messages from the database (realtime.send(), schema/05-realtime.sql) and from the control
// port reach every member of their topic.
import { WebSocketServer } from 'ws';
import { asCaller } from '../caller.mjs';
import { answerOnSocket } from '../http.mjs';
import { verifyToken } from '../tokens.mjs';

export const prefix = '/realtime/v1';

const topicPrefix = 'realtime:';
const vsnJson = '1.0.0';
const vsnArrays = '2.0.0';
const userBroadcastPush = 3;
const userBroadcast = 4;
const jsonEncoding = 1;
const longestTimer = 2 ** 31 - 1;

/** The topic as the application names it: without the library's "realtime:" prefix. */
export function appTopic(topic) {
  return topic.startsWith(topicPrefix) ? topic.slice(topicPrefix.length) : topic;
}

// A client's broadcast in a binary frame: kind, the five lengths and the encoding, then join ref,
// ref, topic, event and metadata, then the payload (JSON text, or bytes).
function decodeBinaryPush(buffer) {
  if (buffer.length < 7 || buffer[0] !== userBroadcastPush) return null;
  const lengths = [buffer[1], buffer[2], buffer[3], buffer[4], buffer[5]];
  const encoding = buffer[6];
  let offset = 7;
  const [joinRef, ref, topic, event, meta] = lengths.map((length) => {
    const text = buffer.subarray(offset, offset + length).toString('utf8');
    offset += length;
    return text;
  });
  if (offset > buffer.length) return null;
  const body = buffer.subarray(offset);
  let payload;
  try {
    payload = encoding === jsonEncoding ? JSON.parse(body.toString('utf8')) : Buffer.from(body);
  } catch {
    return null;
  }
  const message = { type: 'broadcast', event, payload };
  if (meta !== '') {
    try {
      message.meta = JSON.parse(meta);
    } catch {
      return null;
    }
  }
  return { join_ref: joinRef || null, ref: ref || null, topic, event: 'broadcast', payload: message };
}

// A broadcast with a binary payload, to a client of serializer 2.0.0.
function encodeBinaryBroadcast(topic, event, bytes) {
  const topicBytes = Buffer.from(topic);
  const eventBytes = Buffer.from(event);
  const head = Buffer.from([userBroadcast, topicBytes.length, eventBytes.length, 0, 0]);
  return Buffer.concat([head, topicBytes, eventBytes, bytes]);
}

class Connection {
  /** topic → {joinRef, claims, config, timer} */
  joins = new Map();

  constructor(socket, vsn, service) {
    this.socket = socket;
    this.vsn = vsn;
    this.service = service;
    socket.on('message', (data, isBinary) => {
      this.receive(data, isBinary).catch((error) => this.service.report(error));
    });
    socket.on('close', () => this.closed());
    socket.on('error', () => {});
  }

  send(joinRef, ref, topic, event, payload) {
    if (this.socket.readyState !== this.socket.OPEN) return;
    const frame = this.vsn === vsnArrays
      ? [joinRef, ref, topic, event, payload]
      : { join_ref: joinRef, ref, topic, event, payload };
    this.socket.send(JSON.stringify(frame));
  }

  reply(message, status, response = {}) {
    this.send(message.join_ref ?? null, message.ref ?? null, message.topic, 'phx_reply', { status, response });
  }

  /** Sends a broadcast to this connection's member of `topic`. */
  deliver(topic, message) {
    const join = this.joins.get(topic);
    if (!join) return false;
    if (Buffer.isBuffer(message.payload)) {
      if (this.vsn !== vsnArrays || this.socket.readyState !== this.socket.OPEN) return false;
      this.socket.send(encodeBinaryBroadcast(topic, message.event, message.payload));
      return true;
    }
    this.send(join.joinRef, null, topic, 'broadcast', message);
    return true;
  }

  async receive(data, isBinary) {
    let message;
    if (isBinary) {
      message = decodeBinaryPush(Buffer.isBuffer(data) ? data : Buffer.concat(data));
    } else {
      try {
        const value = JSON.parse(data.toString('utf8'));
        message = Array.isArray(value)
          ? { join_ref: value[0], ref: value[1], topic: value[2], event: value[3], payload: value[4] }
          : value;
      } catch {
        message = null;
      }
    }
    if (!message || typeof message.topic !== 'string' || typeof message.event !== 'string') {
      this.socket.close(1003, 'unreadable message');
      return;
    }
    if (message.topic === 'phoenix' && message.event === 'heartbeat') {
      this.reply(message, 'ok');
      return;
    }
    if (message.event === 'phx_join') {
      await this.join(message);
      return;
    }
    const join = this.joins.get(message.topic);
    if (!join) {
      this.reply(message, 'error', { reason: 'unmatched topic' });
      return;
    }
    if (message.event === 'phx_leave') {
      this.forget(message.topic);
      this.reply(message, 'ok');
    } else if (message.event === 'access_token') {
      await this.refresh(message, join);
    } else if (message.event === 'broadcast') {
      this.relay(message, join);
    } else {
      this.reply(message, 'error', { reason: `"${message.event}" is not offered here: only broadcasts are` });
    }
  }

  async join(message) {
    const payload = typeof message.payload === 'object' && message.payload !== null ? message.payload : {};
    const config = typeof payload.config === 'object' && payload.config !== null ? payload.config : {};
    const refuse = (reason) => this.reply(message, 'error', { reason });
    if (config.private !== true) return refuse('only private channels are offered: join with config.private true');
    if (Array.isArray(config.postgres_changes) && config.postgres_changes.length > 0) {
      return refuse('database changes are not offered: listen to broadcasts');
    }
    if (config.presence?.enabled === true) return refuse('presence is not offered');
    const checked = await this.service.authorise(payload.access_token, message.topic);
    if (checked.reason) return refuse(checked.reason);
    if (this.socket.readyState !== this.socket.OPEN) return undefined;
    this.forget(message.topic);
    const join = { joinRef: message.join_ref ?? message.ref ?? null, claims: checked.claims, config };
    this.joins.set(message.topic, join);
    this.watchExpiry(message.topic, join);
    this.reply(message, 'ok', { postgres_changes: [] });
    return undefined;
  }

  async refresh(message, join) {
    const token = message.payload?.access_token;
    const checked = await this.service.authorise(token, message.topic);
    if (this.joins.get(message.topic) !== join) return;
    if (checked.reason) {
      this.reply(message, 'error', { reason: checked.reason });
      this.end(message.topic, checked.reason);
      return;
    }
    join.claims = checked.claims;
    this.watchExpiry(message.topic, join);
    this.reply(message, 'ok');
  }

  relay(message, join) {
    const payload = message.payload;
    if (typeof payload !== 'object' || payload === null || typeof payload.event !== 'string') {
      this.reply(message, 'error', { reason: 'a broadcast needs an "event"' });
      return;
    }
    const outgoing = { type: 'broadcast', event: payload.event, payload: payload.payload ?? {} };
    if (payload.meta !== undefined) outgoing.meta = payload.meta;
    this.service.broadcast(message.topic, outgoing, join.config.broadcast?.self === true ? null : this);
    if (join.config.broadcast?.ack === true) this.reply(message, 'ok');
  }

  // The channel ends when its token does; the client then joins again with its current token.
  watchExpiry(topic, join) {
    clearTimeout(join.timer);
    const exp = join.claims.exp;
    if (typeof exp !== 'number') return;
    join.timer = setTimeout(() => {
      if (this.joins.get(topic) === join) this.end(topic, 'the access token has expired');
    }, Math.min(Math.max(exp * 1000 - Date.now(), 0), longestTimer));
  }

  end(topic, reason) {
    const join = this.joins.get(topic);
    if (!join) return;
    this.forget(topic);
    this.send(join.joinRef, join.joinRef, topic, 'phx_error', { reason });
  }

  forget(topic) {
    const join = this.joins.get(topic);
    if (!join) return;
    clearTimeout(join.timer);
    this.joins.delete(topic);
  }

  closed() {
    for (const topic of [...this.joins.keys()]) this.forget(topic);
    this.service.connections.delete(this);
  }
}

/**
 * The /realtime/v1 route. `pool`: a pg pool of the cluster; `settings`: {jwtSecret}; `clientKey`:
 * what the connection's "apikey" parameter must be. Besides the route's fields it answers
 * broadcast(topic, message), members(), closeAll() and deliverNotification(text).
 */
export function realtimeRoute({ pool, settings, clientKey }) {
  const server = new WebSocketServer({ noServer: true, maxPayload: 1024 * 1024 });
  const service = {
    connections: new Set(),

    report(error) {
      console.error(`cloud stand-in: realtime: ${error.stack ?? error}`);
    },

    /** {claims} when the token's user may read the topic, else {reason}. */
    async authorise(token, topic) {
      if (typeof token !== 'string' || token === '') return { reason: 'a private channel wants an access token' };
      const checked = verifyToken(token, settings.jwtSecret);
      if (checked.error) return { reason: `invalid access token: ${checked.error}` };
      if (checked.claims.role !== 'authenticated' || typeof checked.claims.sub !== 'string') {
        return { reason: 'a private channel wants the access token of a signed-in user' };
      }
      let allowed;
      try {
        allowed = await asCaller(pool, checked.claims, async (client) => {
          const answer = await client.query('select realtime.can_subscribe($1) as ok', [appTopic(topic)]);
          return answer.rows[0].ok === true;
        });
      } catch (error) {
        return { reason: `the channel's access could not be checked: ${error.message}` };
      }
      if (!allowed) return { reason: `Unauthorized: this user may not read the channel "${appTopic(topic)}"` };
      return { claims: checked.claims };
    },

    /** Sends to every member of `topic` but `except`; answers how many were reached. */
    broadcast(topic, message, except = null) {
      let reached = 0;
      for (const connection of this.connections) {
        if (connection !== except && connection.deliver(topic, message)) reached += 1;
      }
      return reached;
    },
  };

  return {
    prefix,
    clientKey: false,
    handle(request, response, path) {
      // The realtime service speaks only WebSocket here (no broadcasts over HTTP).
      if (new URL(path || '/', 'http://standin').pathname === '/websocket') {
        response.writeHead(426, { 'Content-Type': 'application/json; charset=utf-8', Upgrade: 'websocket' });
        response.end(JSON.stringify({ message: 'connect with a WebSocket' }));
      } else {
        response.writeHead(404, { 'Content-Type': 'application/json; charset=utf-8' });
        response.end(JSON.stringify({ message: 'the realtime service offers only its WebSocket, /realtime/v1/websocket' }));
      }
    },
    upgrade(request, socket, head, path) {
      const url = new URL(path || '/', 'http://standin');
      if (url.pathname !== '/websocket') return answerOnSocket(socket, 404, { message: `no realtime service under ${url.pathname}` });
      // Browsers cannot set headers on a WebSocket: the client key comes as a parameter.
      const key = url.searchParams.get('apikey') ?? request.headers.apikey;
      if (key === undefined || key === null) return answerOnSocket(socket, 401, { message: 'No API key found in request' });
      if (key !== clientKey) return answerOnSocket(socket, 401, { message: 'Invalid API key' });
      const vsn = url.searchParams.get('vsn') ?? vsnJson;
      if (vsn !== vsnJson && vsn !== vsnArrays) return answerOnSocket(socket, 400, { message: `no serializer ${vsn}` });
      return server.handleUpgrade(request, socket, head, (webSocket) => {
        service.connections.add(new Connection(webSocket, vsn, service));
      });
    },

    /** Sends a broadcast from the cloud itself to the members of `topic` (the application's name). */
    broadcast(topic, event, payload) {
      return service.broadcast(`${topicPrefix}${appTopic(topic)}`, { type: 'broadcast', event, payload });
    },

    /** The joined channels: [{topic, authId}], the topics as the application names them. */
    members() {
      const list = [];
      for (const connection of service.connections) {
        for (const [topic, join] of connection.joins) list.push({ topic: appTopic(topic), authId: join.claims.sub });
      }
      return list;
    },

    /** A notification of realtime.send(). */
    deliverNotification(text) {
      let note;
      try {
        note = JSON.parse(text);
      } catch {
        return;
      }
      if (typeof note?.topic === 'string' && typeof note.event === 'string') this.broadcast(note.topic, note.event, note.payload ?? {});
    },

    /** Closes every connection (the service going down, or stopping). */
    closeAll() {
      for (const connection of [...service.connections]) {
        connection.socket.terminate();
        connection.closed();
      }
    },
  };
}
