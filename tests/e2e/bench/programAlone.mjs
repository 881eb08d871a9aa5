// The program started alone, as a person starts it: no driver, a fresh home folder, and the test
// build's page script (TESSARO_E2E_PAGE_SCRIPT) whose console lines it prints. Answers
// {pid, lines(), stop()} like MiniBrowser's launcher, `lines()` being what it printed so far.
import { spawn } from 'node:child_process';
import { mkdir, mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { homeFolders, programBinary } from '../harness.mjs';
import { removeScratch } from './scratchFolder.mjs';

export async function launchProgramAlone(pageScript) {
  const state = await mkdtemp(join(tmpdir(), 'tessaro-bench-alone-'));
  const home = join(state, 'home');
  await mkdir(home, { recursive: true });
  const script = join(state, 'page-script.js');
  await writeFile(script, pageScript);
  // No dialog opens at start; should one, it is refused rather than left waiting for a person.
  const dialogs = join(state, 'dialogs.json');
  await writeFile(dialogs, '[]');
  const child = spawn(programBinary, [], {
    env: { ...process.env, ...homeFolders(home), TESSARO_E2E_PAGE_SCRIPT: script, TESSARO_SCRIPTED_DIALOGS: dialogs },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let printed = '';
  child.stdout.on('data', (chunk) => { printed += chunk; });
  child.stderr.on('data', (chunk) => { printed += chunk; });
  const ended = new Promise((done) => child.once('exit', done));
  return {
    pid: child.pid,
    lines: () => printed.split('\n'),
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill();
      await ended;
      await removeScratch(state);
    },
  };
}
