#!/usr/bin/env node
// Starts the cloud stand-in and keeps it running until interrupted (Ctrl-C, SIGTERM), then
// removes everything it made. Writes what tests need to reach it (address, client key, token
// secret, control port and token) as JSON to the file named by --state (mode 0600), once it is
// ready, and prints it.
//
//   node tests/cloud/start.mjs [--state FILE] [--port N]   (CLOUD_STANDIN_PORT, CLOUD_STANDIN_CLIENT_KEY)
import { rename, rm, writeFile } from 'node:fs/promises';
import { parseArgs } from 'node:util';
import { startStandin } from './lib/standin.mjs';

const { values } = parseArgs({ options: { state: { type: 'string' }, port: { type: 'string' } } });
const portText = values.port ?? process.env.CLOUD_STANDIN_PORT;
const port = portText === undefined ? undefined : Number(portText);
if (port !== undefined && !(Number.isInteger(port) && port >= 0 && port < 65536)) {
  console.error(`cloud stand-in: not a port: ${portText}`);
  process.exit(2);
}

// Signals are heard from the start: one that comes while the stand-in starts stops it once it is up.
let running = null;
let stopping = false;
let exitCode = 0;
async function shutDown(code) {
  if (stopping) return;
  stopping = true;
  exitCode = code;
  if (running) await finish();
}
async function finish() {
  await running.stop();
  if (values.state) await rm(values.state, { force: true });
  process.exit(exitCode);
}
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) process.on(signal, () => shutDown(0));
// A fault of the stand-in itself must not leave its cluster running.
process.on('uncaughtException', (error) => {
  console.error(`cloud stand-in: ${error.stack ?? error}`);
  void shutDown(1);
});

try {
  running = await startStandin({ port, clientKey: process.env.CLOUD_STANDIN_CLIENT_KEY });
} catch (error) {
  console.error(`cloud stand-in: could not start: ${error.message}`);
  process.exit(1);
}
if (stopping) await finish();

const text = `${JSON.stringify(running.state, null, 2)}\n`;
if (values.state) {
  // Written whole and then renamed, so a reader never sees half a file.
  const partial = `${values.state}.partial`;
  await writeFile(partial, text, { mode: 0o600 });
  await rename(partial, values.state);
}
process.stdout.write(`cloud stand-in ready\n${text}`);
