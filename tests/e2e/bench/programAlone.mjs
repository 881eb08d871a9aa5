// The program started alone, as a person starts it: no driver, a fresh home folder, and the test
// build's page script (TESSARO_E2E_PAGE_SCRIPT) whose console lines it prints. Answers
// {pid, lines(), stop()} like MiniBrowser's launcher, `lines()` being what it printed so far.
// With `home`, it runs with that home folder (kept when it stops) instead of a fresh one.
import { mkdir, mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { homeFolders, programBinary } from '../harness.mjs';
import { startPrinting } from './printingProcess.mjs';

export async function launchProgramAlone(pageScript, { home: given } = {}) {
  const state = await mkdtemp(join(tmpdir(), 'tessaro-bench-alone-'));
  const home = given ?? join(state, 'home');
  await mkdir(home, { recursive: true });
  const script = join(state, 'page-script.js');
  await writeFile(script, pageScript);
  // No dialog opens at start; should one, it is refused rather than left waiting for a person.
  const dialogs = join(state, 'dialogs.json');
  await writeFile(dialogs, '[]');
  const env = {
    ...process.env,
    ...homeFolders(home),
    TESSARO_E2E_PAGE_SCRIPT: script,
    TESSARO_SCRIPTED_DIALOGS: dialogs,
  };
  return startPrinting(programBinary, [], env, state);
}
