// A process a benchmark starts and reads: what it prints is collected, and stopping it removes
// its scratch folder. Answers {pid, lines(), stop()}, `lines()` being what it printed so far.
import { spawn } from 'node:child_process';
import { removeScratch } from './scratchFolder.mjs';

export function startPrinting(binary, args, env, scratch) {
  const child = spawn(binary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let printed = '';
  child.stdout.on('data', (chunk) => {
    printed += chunk;
  });
  child.stderr.on('data', (chunk) => {
    printed += chunk;
  });
  const ended = new Promise((done) => child.once('exit', done));
  return {
    pid: child.pid,
    lines: () => printed.split('\n'),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill();
      await ended;
      await removeScratch(scratch);
    },
  };
}
