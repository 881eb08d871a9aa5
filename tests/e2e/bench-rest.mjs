// Benchmark, not a test: what a program costs while nothing happens, and the memory it holds,
// for the program and for the desktop editors Debian ships that a teacher would pick instead
// (gedit, gnome-text-editor, apostrophe, ghostwriter: bench/desktopPeers.mjs, which installs a
// missing one with apt-get when run as root). Every program opens the same 10,000-line, 600 kB
// note, alone, with a fresh home, in a window of the same size on the same screen; rounds go
// through the programs in turn and the figures are medians of rounds.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1400x1000x24" node bench-rest.mjs [rounds] [seconds]
//   rounds: 3 unless given; seconds: how long each program is left alone, 120 unless given;
//   --cpus=LIST runs every program on those processors (taskset); --only=NAME,... measures those
//   alone ("ours", "ours-signed-in" and the editors' names).
//
// - At rest: from once the note is shown, the program is left alone for 20 s (every caret here
//   stops blinking 10 s after the last input) and until its processes use less than 20 ms of
//   processor time a second; then for `seconds`: the processor time (user and system) of all
//   its processes, web and network processes included, and their threads' wake-ups (context
//   switches) a second. Ours both signed out and signed in with its mirror idle (the cloud
//   stand-in of tests/cloud, whose own load is not counted).
// - Memory: the proportional set size (PSS) of all the program's processes at the end of the
//   rest, and beside it their memory as if nothing else ran on the machine (every page they map
//   counted once: PSS depends on what else runs, such as other programs' web views), with one
//   note open; and with 20 notes open (the long one and 19 others), opened as each
//   program's user opens them: the editors with tabs take them on their command line; apostrophe
//   opens each in a window of its own; ghostwriter takes one note a start and is left out; ours
//   shows one note at a time and keeps what it needs to go back to each (its editor state with
//   the undo history), so its user opens the 20 one after another in the sidebar, here with real
//   clicks, the long note last.
// Ours runs as the desktop starts it: the built program alone on a home a driven run prepared
// (see bench/restProgram.mjs), with no driver and no automation; the test build adds only a page
// script that prints which note is shown, and that stops watching once it is, in the rest runs.
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { useCloud } from './cloud.mjs';
import { median } from './bench/figures.mjs';
import { outlineNote } from './bench/noteText.mjs';
import { preparePeers } from './bench/desktopPeers.mjs';
import { openInTurn, prepareHome, startProgramAlone } from './bench/restProgram.mjs';
import { restingLoad, settled, sizedWindow, startAlone, windowSize } from './bench/restRun.mjs';
import { programBinary } from './harness.mjs';

const args = process.argv.slice(2);
const numbers = args.filter((arg) => !arg.startsWith('--')).map(Number);
const rounds = numbers[0] ?? 3;
const seconds = numbers[1] ?? 120;
const cpus = args.find((arg) => arg.startsWith('--cpus='))?.slice('--cpus='.length);
const only = args
  .find((arg) => arg.startsWith('--only='))
  ?.slice('--only='.length)
  .split(',');
const wanted = (name) => !only || only.includes(name);

// The goals of ours at rest, for each 120 s: at most 5 wake-ups a second and 0.2 % of a core.
const goalWakeups = 5;
const goalCorePercent = 0.2;

const work = await mkdtemp(join(tmpdir(), 'tessaro-bench-rest-'));
const bigName = 'Diez mil líneas.md';
const otherNames = Array.from({ length: 19 }, (_, i) => `Nota ${String(i + 1).padStart(2, '0')}.md`);
const texts = new Map([[bigName, outlineNote(10000)], ...otherNames.map((name, i) => [name, outlineNote(300, i + 2)])]);
async function writeNotes(folder) {
  await mkdir(folder, { recursive: true });
  for (const [name, text] of texts) await writeFile(join(folder, name), text);
}
const peerNotes = join(work, 'notas');
await writeNotes(peerNotes);

const subjects = [];
let cloud = null;
try {
  const { present, absent } = await preparePeers({ only: only?.filter((name) => !name.startsWith('ours')) ?? null });

  // Ours: one home signed out, one signed in; each prepared once, then started alone every run.
  const ourHome = async (name, account) => {
    const home = join(work, name);
    const notes = join(home, 'Notas');
    await writeNotes(notes);
    const paths = [...otherNames, bigName].map((note) => join(notes, note));
    const rows = await prepareHome({ home, notesFolder: notes, shown: join(notes, bigName), paths, account });
    return { home, notes, big: join(notes, bigName), others: paths.slice(0, -1), rows };
  };
  const scriptFolder = join(work, 'scripts');
  await mkdir(scriptFolder);
  if (wanted('ours')) {
    const at = await ourHome('ours');
    subjects.push({
      name: 'ours',
      label: 'ours, signed out',
      ours: at,
      start: () => startProgramAlone(at.home, at.big, { cpus, scriptFolder }),
      startMany: async () => {
        const running = await startProgramAlone(at.home, at.big, { cpus, scriptFolder, keepWatching: true });
        try {
          await openInTurn(running, [...at.others, at.big], at.rows);
        } catch (error) {
          await running.stop();
          throw error;
        }
        return running;
      },
    });
  }
  if (wanted('ours-signed-in')) {
    try {
      cloud = await useCloud();
    } catch (error) {
      absent.push({
        name: 'ours, signed in',
        why: `the cloud stand-in did not start: ${error.message.split('\n')[0]}`,
      });
    }
  }
  if (cloud) {
    const password = 'clave de prueba';
    // The stand-in may be one that keeps its accounts between runs: each run signs up one of its own.
    const email = `docente-${Date.now()}@escuela.example`;
    const { institutionId } = await cloud.standin.addTeacher({ email, password, name: 'Docente', role: 'teacher' });
    const at = await ourHome('ours-signed-in', {
      email,
      password,
      standin: cloud.standin,
      institutionId,
      notes: texts.size,
    });
    subjects.push({
      name: 'ours-signed-in',
      label: 'ours, signed in (mirror idle)',
      ours: at,
      start: () => startProgramAlone(at.home, at.big, { cpus, scriptFolder }),
    });
  }
  for (const peer of present.filter((p) => wanted(p.name))) {
    const files = (names) => names.map((name) => join(peerNotes, name));
    subjects.push({
      name: peer.name,
      label: peer.name,
      peer,
      start: () => startAlone(peer.binary, peer.args(...files([bigName])), { env: peer.env, cpus }),
      startMany: peer.manyNotes
        ? () => startAlone(peer.binary, peer.args(...files([...otherNames, bigName])), { env: peer.env, cpus })
        : null,
    });
  }

  const results = new Map(subjects.map((s) => [s.name, { rest: [], many: [], failures: [] }]));
  const attempt = async (subject, what, task) => {
    try {
      return await task();
    } catch (error) {
      results.get(subject.name).failures.push(`${what}: ${error.message.split('\n')[0]}`);
      return null;
    }
  };
  for (let round = 0; round < rounds; round++) {
    for (const subject of subjects) {
      const figures = await attempt(subject, 'at rest', async () => {
        const running = await subject.start();
        try {
          const window = await sizedWindow(running);
          const settle = await settled(running);
          return { window, settle, ...(await restingLoad(running, seconds)) };
        } finally {
          await running.stop();
        }
      });
      if (figures) results.get(subject.name).rest.push(figures);
    }
    for (const subject of subjects.filter((s) => s.startMany)) {
      const memory = await attempt(subject, '20 notes', async () => {
        const running = await subject.startMany();
        try {
          await sizedWindow(running);
          await settled(running);
          const { memory, alone } = await restingLoad(running, 1);
          return { memory, alone };
        } finally {
          await running.stop();
        }
      });
      if (memory) results.get(subject.name).many.push(memory);
    }
  }

  // The report.
  const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
  const total = (memory) => memory.reduce((sum, p) => sum + p.kib, 0);
  const ownTotal = (memory) => memory.reduce((sum, p) => sum + p.anonymousKib, 0);
  const list = (values, digits) => values.map((v) => v.toFixed(digits)).join(', ');
  const loads = [...results.values()].flatMap((r) => r.rest.flatMap((f) => f.machineLoad));
  console.log(
    `at rest: ${rounds} rounds, the programs in turn, each alone with the ${Math.round(Buffer.byteLength(texts.get(bigName)) / 1000)} kB, ` +
      `10,000-line note in a ${windowSize.width}x${windowSize.height} window, left alone ${seconds} s once settled; medians of rounds`,
  );
  console.log(
    `ours: ${relative(process.cwd(), programBinary) || programBinary}, started alone; ` +
      `${cpus ? `every program on processors ${cpus}` : 'programs not pinned to processors'}; ` +
      `machine load (1 min) during the runs ${loads.length ? `${Math.min(...loads).toFixed(1)} to ${Math.max(...loads).toFixed(1)}` : 'unknown'} on ${(await import('node:os')).cpus().length} processors`,
  );
  for (const { name, why } of absent) console.log(`${name}: not measured, ${why}`);
  const memoryRows = [];
  for (const subject of subjects) {
    const { rest, many, failures } = results.get(subject.name);
    for (const failure of failures) console.log(`${subject.label}: a run failed, ${failure}`);
    if (rest.length === 0) continue;
    const cpu = rest.map((f) => f.cpuSeconds);
    const core = rest.map((f) => f.corePercent);
    const wakeups = rest.map((f) => f.wakeupsPerSecond);
    const involuntary = rest.map((f) => f.involuntaryPerSecond);
    const busiest = rest
      .at(-1)
      .busiest.slice(0, 3)
      .map((t) => `${t.process}/${t.thread} ${t.perSecond.toFixed(1)}/s`)
      .join(', ');
    const goal = subject.ours
      ? `  goal ≤ ${goalWakeups}/s and ≤ ${goalCorePercent}% of a core: ${rest.every((f) => f.wakeupsPerSecond <= goalWakeups && f.corePercent <= goalCorePercent) ? 'met in every round' : 'missed'}`
      : '';
    console.log(
      `  ${subject.label.padEnd(30)} CPU ${median(cpu).toFixed(2)} s (${median(core).toFixed(2)}% of a core), ` +
        `${median(wakeups).toFixed(1)} wake-ups/s (involuntary ${median(involuntary).toFixed(1)}/s)${goal}`,
    );
    console.log(
      `  ${''.padEnd(30)} rounds: CPU ${list(cpu, 2)} s; wake-ups ${list(wakeups, 1)}/s; settled ${list(
        rest.map((f) => f.settle.fromStartMs / 1000),
        0,
      )} s ` +
        `after start${rest.some((f) => !f.settle.quiet) ? ' (not always quiet)' : ''}; window ${rest[0].window}; busiest threads (last round): ${busiest}`,
    );
    memoryRows.push({
      subject,
      one: rest.map((f) => total(f.memory)),
      own: rest.map((f) => ownTotal(f.memory)),
      alone: rest.map((f) => f.alone),
      many: many.map((m) => total(m.memory)),
      manyOwn: many.map((m) => ownTotal(m.memory)),
      manyAlone: many.map((m) => m.alone),
      parts: rest.at(-1).memory,
    });
  }
  console.log(
    'memory (PSS of all processes): one note open, at the end of the rest; 20 notes open (see the top of bench-rest.mjs); medians of rounds;',
  );
  console.log(
    "  the anonymous part is the processes' own; the rest, mostly libraries, is shared out among all processes on the machine that map them,",
  );
  console.log(
    '  so PSS shrinks while other programs on the same libraries run beside (other web views); "alone" counts every page the programs map once, as on a machine of their own',
  );
  for (const { subject, one, own, alone, many, manyOwn, manyAlone, parts } of memoryRows) {
    const manyText = many.length
      ? `${mib(median(many))} (anonymous ${mib(median(manyOwn))}, alone ${mib(median(manyAlone))})`
      : subject.peer && !subject.peer.manyNotes
        ? 'not measured (one note a start)'
        : 'not measured';
    const how = subject.peer?.manyNotes === 'windows' ? ' (20 windows)' : subject.ours ? ' (opened in turn)' : '';
    const byProcess = subject.ours ? `; by process: ${parts.map((p) => `${p.name} ${mib(p.kib)}`).join(', ')}` : '';
    console.log(
      `  ${subject.label.padEnd(30)} 1 note ${mib(median(one))} (anonymous ${mib(median(own))}, alone ${mib(median(alone))}), 20 notes ${manyText}${many.length ? how : ''}` +
        ` (rounds: ${one.map(mib).join(', ')}${many.length ? `; ${many.map(mib).join(', ')}` : ''})${byProcess}`,
    );
  }
  const anchor = memoryRows.find((row) => row.subject.name === 'gnome-text-editor');
  for (const ours of memoryRows.filter((row) => row.subject.name === 'ours')) {
    if (!anchor) break;
    const ratio = (a, b) => (a.length && b.length ? `${(median(a) / median(b)).toFixed(2)}x` : 'not measured');
    console.log(
      `  ours / gnome-text-editor: 1 note ${ratio(ours.one, anchor.one)}, 20 notes ${ratio(ours.many, anchor.many)} (goal ≤ 1.00x); ` +
        `anonymous parts only: 1 note ${ratio(ours.own, anchor.own)}, 20 notes ${ratio(ours.manyOwn, anchor.manyOwn)}; ` +
        `alone: 1 note ${ratio(ours.alone, anchor.alone)}, 20 notes ${ratio(ours.manyAlone, anchor.manyAlone)}`,
    );
  }
} finally {
  await cloud?.stop();
  await rm(work, { recursive: true, force: true });
}
