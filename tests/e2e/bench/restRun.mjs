// One run of the at-rest benchmark, the same for every program: started alone with a fresh
// scratch folder (or the home it is given), its window sized from outside, left to settle, then
// measured over its whole tree of processes; stopped with everything it started.
import { execFile, spawn } from 'node:child_process';
import { mkdir, mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { homeFolders } from '../harness.mjs';
import { aloneKiB, loadBetween, loadCounters, processTree, proportionalKiB } from './processLoad.mjs';
import { removeScratch } from './scratchFolder.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const sizeWindow = join(here, '..', 'size-window.py');
const run = promisify(execFile);
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** The window size of every program in the benchmark: the program's own. */
export const windowSize = { width: 1200, height: 800 };

/**
 * Starts `binary` with `args`: a fresh home under a scratch folder unless `home` is given, the
 * processor list `cpus` (taskset) when given. Answers {pid, lines(), tree(), stop()}.
 */
export async function startAlone(binary, args, { home, env = {}, cpus } = {}) {
  const scratch = await mkdtemp(join(tmpdir(), 'tessaro-bench-rest-'));
  const userHome = home ?? join(scratch, 'home');
  const runtime = join(scratch, 'runtime');
  await mkdir(userHome, { recursive: true });
  await mkdir(runtime, { mode: 0o700 });
  const command = cpus ? ['taskset', ['-c', cpus, binary, ...args]] : [binary, args];
  const child = spawn(command[0], command[1], {
    env: { ...process.env, ...homeFolders(userHome), XDG_RUNTIME_DIR: runtime, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let printed = '';
  child.stdout.on('data', (chunk) => {
    printed += chunk;
  });
  child.stderr.on('data', (chunk) => {
    printed += chunk;
  });
  const ended = new Promise((done) => child.once('exit', done));
  const started = Date.now();
  return {
    pid: child.pid,
    started,
    lines: () => printed.split('\n'),
    ended: () => child.exitCode !== null || child.signalCode !== null,
    tree: () => processTree(child.pid),
    /** Ends the program and whatever is left of its tree, then removes the scratch folder. */
    async stop() {
      const tree = await processTree(child.pid);
      child.kill('SIGTERM');
      await Promise.race([ended, sleep(10000)]);
      // What it started and left behind, such as web processes, goes with it.
      for (const pid of tree) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          /* gone already */
        }
      }
      await ended;
      await removeScratch(scratch);
    },
  };
}

/** Waits until `running` shows a window, sizes it, and answers the size it got. */
export async function sizedWindow(running, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (running.ended()) throw new Error(`it ended before showing a window:\n${running.lines().slice(-15).join('\n')}`);
    const tree = await running.tree();
    try {
      const { stdout } = await run('/usr/bin/python3', [
        sizeWindow,
        tree.join(','),
        String(windowSize.width),
        String(windowSize.height),
      ]);
      // A window the program sizes again as it maps gets the size once more after a moment.
      await sleep(500);
      const again = await run('/usr/bin/python3', [
        sizeWindow,
        tree.join(','),
        String(windowSize.width),
        String(windowSize.height),
      ]);
      return again.stdout.trim() || stdout.trim();
    } catch {
      /* no window yet */
    }
    if (Date.now() > end)
      throw new Error(`no window in ${timeoutMs / 1000} s:\n${running.lines().slice(-15).join('\n')}`);
    await sleep(250);
  }
}

/**
 * Waits until `running` has been left alone for at least `afterMs` and its tree then used less
 * than `quietMs` of processor time in a second, twice in a row (at most `limitMs` more); answers
 * how long it waited in all, from its start.
 */
export async function settled(running, { afterMs = 20000, quietMs = 20, limitMs = 60000 } = {}) {
  await sleep(afterMs);
  const end = Date.now() + limitMs;
  let calm = 0;
  let before = await loadCounters(await running.tree());
  while (calm < 2 && Date.now() < end) {
    await sleep(1000);
    const now = await loadCounters(await running.tree());
    calm = loadBetween(before, now, 1).cpuSeconds * 1000 < quietMs ? calm + 1 : 0;
    before = now;
  }
  return { fromStartMs: Date.now() - running.started, quiet: calm >= 2 };
}

const loadAverage = async () => Number((await readFile('/proc/loadavg', 'utf8')).split(' ')[0]);

/**
 * The load of `running` over `seconds` left alone (see processLoad.mjs), with the machine's
 * one-minute load average at the start and the end, and its memory at the end: PSS by process
 * (`memory`) and the total as if it ran alone on the machine (`alone`, see processLoad.mjs).
 */
export async function restingLoad(running, seconds) {
  const loadBefore = await loadAverage();
  const before = await loadCounters(await running.tree());
  await sleep(seconds * 1000);
  const tree = await running.tree();
  const after = await loadCounters(tree);
  const load = loadBetween(before, after, seconds);
  return {
    ...load,
    machineLoad: [loadBefore, await loadAverage()],
    memory: await proportionalKiB(tree),
    alone: await aloneKiB(tree),
  };
}
