// Benchmark, not a test: the program measured from outside, the way its user meets it, beside
// the desktop editors Debian ships (bench/desktopPeers.mjs) and the bare editor page in
// MiniBrowser, all on the same 10,000-line note, in the same window size on the same X server.
// Each round starts every subject once, in an order that turns each round, and for each start:
// - start: from the exec to the whole window settled (the screen's pixels in the window have not
//   changed for 2 s, a caret's blink aside); the program has a notes folder of 2,000 notes with
//   that note restored, the others open the note's file in that folder;
// - keys: real X key events (XTEST), each from its sending to the first change of the window's
//   pixels, half at the end of the note's first line and half at the end of its last paragraph.
// The method (bench/screen/screenProbe.c) prints its own cost. The bare page is measured twice,
// painted in software as the program paints (WEBKIT_DISABLE_COMPOSITING_MODE=1) and as
// MiniBrowser paints by default (composited layers on software GL).
// Run under Xvfb: xvfb-run -a -s "-screen 0 1400x1000x24" node bench-desktop.mjs [rounds] [keys]
//   rounds: rounds (default 5); keys: keys typed in each subject over all rounds (default 240);
//   --only=ours,gedit,...: those subjects alone; --no-install: peers missing are reported absent;
//   --cpus=LIST: the programs' CPUs (default: the last four this may use, the X server and the
//   probe on the two before); --shots=FOLDER: each start's settled window as a PPM image;
//   --before=BINARY: another build of the program measured beside, as "ours-before".
import { spawn, execFile } from 'node:child_process';
import { mkdir, mkdtemp, readFile, readdir } from 'node:fs/promises';
import { tmpdir, loadavg } from 'node:os';
import { join, relative } from 'node:path';
import { promisify } from 'node:util';
import { buildAnchorPage } from './bench/anchorPage.mjs';
import { preparePeers } from './bench/desktopPeers.mjs';
import { median, ms, percentile, ratio } from './bench/figures.mjs';
import { miniBrowserBinary, requireMiniBrowser } from './bench/miniBrowser.mjs';
import { noteName, notesHome, programState } from './bench/restoredNote.mjs';
import { removeScratch } from './bench/scratchFolder.mjs';
import { buildScreenProbe, probeRun } from './bench/screenProbe.mjs';
import { serveFolders } from './bench/staticServer.mjs';
import { homeFolders, programBinary } from './harness.mjs';

const run = promisify(execFile);
const args = process.argv.slice(2);
const numbers = args.filter((arg) => !arg.startsWith('--')).map(Number);
const rounds = numbers[0] ?? 5;
const totalKeys = numbers[1] ?? 240;
const option = (name) => args.find((arg) => arg.startsWith(`--${name}=`))?.slice(name.length + 3);
const only = option('only')?.split(',');
const shots = option('shots');
const size = [1200, 800];
const folderNotes = 2000;
const places = [
  { label: 'end of the first line', keys: 'ctrl+Home End' },
  { label: 'end of the last paragraph', keys: 'ctrl+End Up End' },
];
const keysPerPlace = Math.max(1, Math.round(totalKeys / rounds / places.length));

// ---- CPUs: the programs on their own, the X server and the probe beside them.
const allowed = (await readFile('/proc/self/status', 'utf8'))
  .match(/Cpus_allowed_list:\s*(\S+)/)[1]
  .split(',')
  .flatMap((part) => {
    const [a, b = a] = part.split('-').map(Number);
    return Array.from({ length: b - a + 1 }, (_, i) => a + i);
  });
let programCpus = option('cpus');
let serverCpu = null;
let probeCpu = null;
if (!programCpus && allowed.length >= 6) {
  programCpus = allowed.slice(-4).join(',');
  serverCpu = allowed.at(-5);
  probeCpu = allowed.at(-6);
}

/** The X server of this display, pinned to `cpu`: answers its description. */
async function pinServer(cpu) {
  const display = (process.env.DISPLAY ?? '').replace(/^[^:]*:/, '').split('.')[0];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let command;
    try {
      command = (await readFile(`/proc/${entry}/cmdline`, 'utf8')).split('\0');
    } catch {
      continue;
    }
    if (!/(^|\/)(Xvfb|Xorg|X)$/.test(command[0]) || !command.includes(`:${display}`)) continue;
    if (cpu === null) return `X server ${command[0]} :${display} (pid ${entry}) not pinned`;
    await run('taskset', ['-apc', String(cpu), entry]);
    return `X server ${command[0]} :${display} (pid ${entry}) on CPU ${cpu}`;
  }
  return `X server of :${display} not found, not pinned`;
}

// ---- The notes folder, the same files for every subject, in the one home folder they all get;
// what else is in that home is removed after each start.
const work = await mkdtemp(join(tmpdir(), 'tessaro-bench-desktop-'));
const notes = await notesHome(work, folderNotes);
const { home, folder, notePath, noteText } = notes;

// A private session bus for every subject, as a desktop session has one.
async function startSessionBus() {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise((done, failed) => {
    let text = '';
    bus.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done(text.trim());
    });
    bus.once('exit', () => failed(new Error('dbus-daemon ended')));
  });
  return { address, stop: () => bus.kill() };
}

let runCount = 0;

/** One start of `subject` under the probe; answers its figures. */
async function measure(subject, probe, bus, round) {
  if (subject.state) await subject.state.restore();
  else {
    await notes.clearHome();
    await notes.freshNote();
  }
  const env = {
    ...process.env,
    ...homeFolders(home),
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    NO_AT_BRIDGE: '1',
    ...(subject.env ?? {}),
  };
  try {
    runCount += 1;
    const result = await probeRun(probe, subject.command, env, {
      size,
      cpus: programCpus,
      probeCpu,
      click: [size[0] / 2, size[1] / 2],
      places: places.map((place) => ({ keys: place.keys, count: keysPerPlace })),
      seed: round * 31 + runCount,
      ...(shots ? { shot: join(shots, `${subject.name}-${round}.ppm`) } : {}),
    });
    if (process.env.SCREEN_PROBE_TRACE) console.error(`${subject.name}, round ${round + 1}:\n${result.output}`);
    return result;
  } finally {
    await notes.clearHome();
  }
}

const server = await serveFolders([
  ['/notes/', folder],
  ['/', await buildAnchorPage()],
]);
let bus = null;
try {
  requireMiniBrowser();
  const { present, absent } = await preparePeers({ install: !args.includes('--no-install'), only });
  const probe = buildScreenProbe(work);
  if (shots) await mkdir(shots, { recursive: true });
  bus = await startSessionBus();
  const pinned = await pinServer(serverCpu);

  const wants = (name) => !only || only.includes(name);
  const subjects = [];
  let box = null;
  if (wants('ours')) {
    const state = await programState(notes, join(work, 'program-home'));
    box = state.box;
    subjects.push({ name: 'ours', command: [programBinary], state });
    const before = option('before');
    if (before) subjects.push({ name: 'ours-before', command: [before], state });
  }
  const pageAddress = () =>
    `${server.base}/index.html?${new URLSearchParams({
      open: noteName,
      width: String(box?.[0] ?? 940),
      height: String(box?.[1] ?? 700),
    })}`;
  if (wants('bare-page-software')) {
    subjects.push({
      name: 'bare-page-software',
      command: [miniBrowserBinary, pageAddress()],
      env: { WEBKIT_DISABLE_COMPOSITING_MODE: '1' },
    });
  }
  if (wants('bare-page-composited'))
    subjects.push({ name: 'bare-page-composited', command: [miniBrowserBinary, pageAddress()] });
  for (const peer of present)
    subjects.push({ name: peer.name, command: [peer.binary, ...peer.args(notePath)], env: peer.env });

  const results = new Map(subjects.map((subject) => [subject.name, []]));
  const loads = [];
  for (let round = 0; round < rounds; round++) {
    loads.push(loadavg()[0]);
    const order = subjects.map((_, i) => subjects[(i + round) % subjects.length]);
    for (const subject of order) {
      const began = Date.now();
      try {
        const result = await measure(subject, probe, bus, round);
        results.get(subject.name).push(result);
        const times = result.keys.map((key) => key.ms).filter((value) => value !== null);
        // Progress, to the error output: a long run shows where it is.
        console.error(
          `round ${round + 1}, ${subject.name}: settled ${result.start.settledMs.toFixed(0)} ms, key p50 ` +
            `${times.length ? percentile(times, 50).toFixed(1) : '-'} ms of ${times.length} keys, ${((Date.now() - began) / 1000).toFixed(0)} s`,
        );
      } catch (error) {
        results.get(subject.name).push(error);
      }
    }
  }
  loads.push(loadavg()[0]);

  // ---- Figures.
  const runsOf = (name) => results.get(name).filter((result) => !(result instanceof Error));
  const failures = (name) => results.get(name).filter((result) => result instanceof Error);
  const all = subjects.flatMap((subject) => runsOf(subject.name));
  const calibration = all.map((result) => result.calibration);
  const doneFigures = all.map((result) => result.done);
  console.log(
    `outside: ${rounds} rounds, each subject started once a round, in an order that turns each round; ` +
      `window ${size.join('x')} placed by the probe standing in as window manager`,
  );
  console.log(`CPUs: programs on ${programCpus ?? 'any (not pinned)'}, probe on ${probeCpu ?? 'any'}; ${pinned}`);
  console.log(
    `load: 1-minute load average at each round's start ${loads
      .slice(0, -1)
      .map((l) => l.toFixed(1))
      .join(', ')}; ` + `at the end ${loads.at(-1).toFixed(1)} (${allowed.length} CPUs)`,
  );
  if (calibration.length > 0) {
    console.log(
      `method: X DAMAGE on the root window, each damaged area read back (MIT-SHM) and compared; ` +
        `a fill request to its damage event p50 ${median(calibration.map((c) => c.damageP50Ms)).toFixed(3)} ms ` +
        `(longest ${Math.max(...calibration.map((c) => c.damageMaxMs)).toFixed(3)} ms); one read and comparison of the ` +
        `whole window ${median(calibration.map((c) => c.fullReadMs)).toFixed(2)} ms; of the damaged areas during the ` +
        `runs mean ${median(doneFigures.map((d) => d.readMeanMs)).toFixed(2)} ms, longest ` +
        `${Math.max(...doneFigures.map((d) => d.readLongestMs)).toFixed(1)} ms`,
    );
  }
  console.log(
    `note: ${noteName}, 10,000 lines, ${(Buffer.byteLength(noteText) / 1000).toFixed(1)} kB, in a folder of ` +
      `${folderNotes} other notes; ours: ${relative(process.cwd(), programBinary) || programBinary} with the folder and the ` +
      'note restored; the bare page: MiniBrowser on the bare CodeMirror page, editor box as ours' +
      (box ? ` (${box.join('x')})` : ''),
  );
  for (const gone of absent) console.log(`absent: ${gone.name}: ${gone.why}`);
  for (const subject of subjects) {
    for (const failure of failures(subject.name)) console.log(`failed: ${subject.name}: ${failure.message}`);
  }

  const keyFigures = (name) => {
    const keys = runsOf(name).flatMap((result) => result.keys);
    const times = keys.map((key) => key.ms).filter((value) => value !== null);
    if (times.length === 0) return null;
    return {
      p50: percentile(times, 50),
      p99: percentile(times, 99),
      count: times.length,
      missed: keys.length - times.length,
      unseen: runsOf(name).filter((result) => result.unseen).length,
      rounds: runsOf(name).map((result) =>
        percentile(
          result.keys.map((k) => k.ms).filter((v) => v !== null),
          50,
        ),
      ),
    };
  };
  const startFigures = (name) => {
    const starts = runsOf(name)
      .map((result) => result.start)
      .filter((start) => !start.timedOut && start.settledMs > 0);
    if (starts.length === 0) return null;
    return {
      settled: median(starts.map((start) => start.settledMs)),
      mapped: median(starts.map((start) => start.mappedMs)),
      runs: starts.map((start) => start.settledMs),
      timedOut: runsOf(name).length - starts.length,
    };
  };
  const pad = (text, width) => String(text).padEnd(width);
  const names = subjects.map((subject) => subject.name);
  const width = Math.max(...names.map((name) => name.length)) + 2;

  console.log(
    `key to pixels: ${keysPerPlace} keys at each of ${places.length} places a round ` +
      `(${places.map((place) => `${place.label}: ${place.keys}`).join('; ')}); p50 and p99 of all keys`,
  );
  const keyOf = new Map(names.map((name) => [name, keyFigures(name)]));
  for (const name of names) {
    const k = keyOf.get(name);
    if (!k) {
      console.log(`  ${pad(name, width)} no keys measured`);
      continue;
    }
    console.log(
      `  ${pad(name, width)} p50 ${ms(k.p50).padStart(8)}   p99 ${ms(k.p99).padStart(8)}   ` +
        `(${k.count} keys${k.missed ? `, ${k.missed} changed nothing within 2 s` : ''}` +
        `${k.unseen ? `; in ${k.unseen} runs three keys in a row were unseen, so it typed no more` : ''}; p50 of each round: ` +
        `${k.rounds.map((v) => v.toFixed(1)).join(', ')})`,
    );
  }
  const ours = keyOf.get('ours');
  const gte = keyOf.get('gnome-text-editor');
  if (ours && gte) {
    const met = ours.p50 <= gte.p50 && ours.p99 <= gte.p99;
    console.log(
      `  goal: ours p50 and p99 at most gnome-text-editor's: ${met ? 'met' : 'missed'} ` +
        `(p50 ${ratio(ours.p50, gte.p50)}, p99 ${ratio(ours.p99, gte.p99)} of its)`,
    );
  }
  const bare = keyOf.get('bare-page-software');
  if (ours && bare) {
    console.log(
      `  the web engine's own pipeline (the bare page painted as ours): p50 ${ms(bare.p50)} of ours ` +
        `${ms(ours.p50)} (${ratio(ours.p50, bare.p50)}), p99 ${ms(bare.p99)} of ${ms(ours.p99)} (${ratio(ours.p99, bare.p99)})`,
    );
  }

  console.log("start: from the exec to the window settled (no change but a caret's blink for 2 s), medians of rounds");
  const startOf = new Map(names.map((name) => [name, startFigures(name)]));
  for (const name of names) {
    const s = startOf.get(name);
    if (!s) {
      console.log(`  ${pad(name, width)} never settled`);
      continue;
    }
    console.log(
      `  ${pad(name, width)} settled ${ms(s.settled).padStart(8)}   window mapped ${ms(s.mapped).padStart(8)}   ` +
        `(runs: ${s.runs.map((v) => v.toFixed(0)).join(', ')}${s.timedOut ? `; ${s.timedOut} gave no settled time (not within 30 s, or no change wider than a caret)` : ''})`,
    );
  }
  const ourStart = startOf.get('ours');
  const gedit = startOf.get('gedit');
  if (ourStart && gedit) {
    console.log(
      `  goal: ours at most gedit's: ${ourStart.settled <= gedit.settled ? 'met' : 'missed'} ` +
        `(${ratio(ourStart.settled, gedit.settled)})`,
    );
  }
} finally {
  bus?.stop();
  await server.close();
  await removeScratch(work);
}
