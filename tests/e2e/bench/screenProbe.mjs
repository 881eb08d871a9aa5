// The outside measurement of a desktop program (screen/screenProbe.c): built here with the C
// compiler, it starts the program, stands in as its window manager and watches the screen's
// pixels; one run answers the start-up and key figures it printed.
import { execFileSync, spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const source = join(dirname(fileURLToPath(import.meta.url)), 'screen', 'screenProbe.c');

/** Builds the probe into `folder`; answers its path. */
export function buildScreenProbe(folder) {
  const binary = join(folder, 'screenProbe');
  execFileSync('cc', ['-O2', '-o', binary, source, '-lX11', '-lXext', '-lXtst', '-lXdamage', '-lXfixes']);
  return binary;
}

/**
 * Runs `command` (argv) under the probe with `env`. `plan`: {size: [w, h], cpus, probeCpu,
 * quietMs, limitMs, click: [x, y], places: [{keys, count}], seed, shot}. Answers {calibration, start,
 * keys: [{place, ms, box}], done, unseen}; a key that changed nothing within 2 s has ms null, and
 * after three of those in a row the run types no more (`unseen`).
 */
export async function probeRun(probe, command, env, plan) {
  const args = [
    '--size',
    plan.size.join('x'),
    '--quiet',
    String(plan.quietMs ?? 2000),
    '--limit',
    String(plan.limitMs ?? 30000),
  ];
  if (plan.cpus) args.push('--cpus', plan.cpus);
  if (plan.probeCpu !== undefined && plan.probeCpu !== null) args.push('--probe-cpu', String(plan.probeCpu));
  if (plan.click) args.push('--click', plan.click.join(','));
  for (const place of plan.places ?? []) args.push('--place', place.keys, '--keys', String(place.count));
  if (plan.seed !== undefined) args.push('--seed', String(plan.seed));
  if (plan.shot) args.push('--shot', plan.shot);
  const child = spawn(probe, [...args, '--', ...command], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (chunk) => {
    out += chunk;
  });
  child.stderr.on('data', (chunk) => {
    err += chunk;
  });
  const code = await new Promise((done) => child.once('exit', done));
  const events = out
    .split('\n')
    .filter((line) => line.startsWith('{'))
    .map((line) => JSON.parse(line));
  const of = (name) => events.find((event) => event.event === name);
  if (code !== 0 || !of('done')) {
    throw new Error(`the screen probe ended with ${code}: ${err.trim().split('\n').at(-1) ?? ''}`);
  }
  return {
    calibration: of('calibration'),
    start: of('start'),
    keys: events.filter((event) => event.event === 'key').map((key) => ({ ...key, ms: key.ms < 0 ? null : key.ms })),
    done: of('done'),
    unseen: events.some((event) => event.event === 'unseen'),
    output: err,
  };
}
