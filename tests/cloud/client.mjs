// What a test uses to drive a running stand-in through its control port: seed data, switch
// faults, read the requests the cloud received and the rows of its tables.
import { readFileSync } from 'node:fs';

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
  };
}
