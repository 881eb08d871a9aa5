// What a test uses to drive a running stand-in through its control port: seed data, switch
// faults, read the requests the cloud received and the rows of its tables.
import { readFileSync } from 'node:fs';
import { WebSocket } from 'ws';

/**
 * A WebSocket for the page's tests to hand the cloud client library (as the global WebSocket or
 * its realtime transport): Node 20 has none of its own, and jsdom's does not work there.
 */
export const StandinWebSocket = WebSocket;

/** The state a stand-in wrote (start.mjs --state), from the file named by TESSARO_CLOUD_STANDIN. */
export function standinState(file = process.env.TESSARO_CLOUD_STANDIN) {
  if (!file) {
    throw new Error('TESSARO_CLOUD_STANDIN names no file: start the cloud stand-in first (see tests/cloud/README.md)');
  }
  return JSON.parse(readFileSync(file, 'utf8'));
}

/** A handle on the stand-in described by `state`. */
export function connectStandin(state = standinState()) {
  async function call(method, path, body) {
    const answer = await fetch(`${state.controlUrl}${path}`, {
      method,
      headers: { 'x-standin-token': state.controlToken, 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const value = await answer.json();
    if (!answer.ok) throw new Error(`cloud stand-in: ${method} ${path}: ${value.message}`);
    return value;
  }
  return {
    state,
    /** Empties every table, clears the faults and the request log, and brings the service up. */
    reset: () => call('POST', '/reset', {}),
    addInstitution: async (institution = {}) => (await call('POST', '/institutions', institution)).id,
    addAccount: async (account) => (await call('POST', '/accounts', account)).id,
    addProfile: async (profile) => (await call('POST', '/profiles', profile)).id,
    /**
     * A sign-in account with one profile row in an institution (a new one named
     * `institutionName`, unless `institutionId` is given; null for none). The row's e-mail is the
     * account's unless `profileEmail` is given. Answers the ids.
     */
    async addTeacher({ email, password, institutionId, institutionName = 'Escuela de prueba', profileEmail = email, ...profile }) {
      const authId = await this.addAccount({ email, password });
      const institution = institutionId !== undefined ? institutionId : await this.addInstitution({ name: institutionName });
      const teacherId = await this.addProfile({ ...profile, email: profileEmail, authId, institutionId: institution });
      return { authId, teacherId, institutionId: institution };
    },
    /** A folder of the file store, as it stands (no checks of its name): answers its id. */
    addFolder: async (folder) => (await call('POST', '/folders', folder)).id,
    /** A file of the file store with its content (see lib/seed.mjs): answers {id, sha256}. */
    addFile: (file) => call('POST', '/files', file),
    /** An item of a personal collection, added as another device would (it is told on the channel). */
    addCollectionItem: async (item) => (await call('POST', '/collection-items', item)).id,
    addChatMessage: async (message) => (await call('POST', '/chat-messages', message)).id,
    /** Sends a broadcast to the members of a channel; answers how many were reached. */
    broadcast: async (topic, event, payload) => (await call('POST', '/broadcast', { topic, event, payload })).delivered,
    /** The channels clients have joined: [{topic, authId}]. */
    channels: () => call('GET', '/channels'),
    /** Waits until a client has joined `topic` (at most `timeoutMs`). */
    async waitForChannel(topic, timeoutMs = 5000) {
      const end = Date.now() + timeoutMs;
      for (;;) {
        if ((await this.channels()).some((member) => member.topic === topic)) return;
        if (Date.now() > end) throw new Error(`cloud stand-in: nobody joined the channel "${topic}"`);
        await new Promise((done) => setTimeout(done, 25));
      }
    },
    /** Switches a fault on (see lib/faults.mjs for its settings). */
    fault: (fault) => call('POST', '/faults', fault),
    clearFaults: () => call('DELETE', '/faults'),
    /** The requests the cloud received since the last reset: [{method, path}]. */
    requests: () => call('GET', '/requests'),
    clearRequests: () => call('DELETE', '/requests'),
    /** Takes the service off the network (its port refuses connections) and back. */
    down: () => call('POST', '/down', {}),
    up: () => call('POST', '/up', {}),
    rows: (table) => call('GET', `/rows/${table}`),
    /** Changes the lifetime of the access tokens issued from now on. */
    setAccessTokenSeconds: (seconds) => call('POST', '/settings', { accessTokenSeconds: seconds }),
    /** Lowers the size limit of the files API (52,428,800 bytes until the next reset). */
    setMaxFileBytes: (bytes) => call('POST', '/settings', { maxFileBytes: bytes }),
    /** The settings in force: {accessTokenSeconds, maxFileBytes}. */
    settings: () => call('POST', '/settings', {}),
  };
}
