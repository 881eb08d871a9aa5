// Crash trials of the mirror: the real program, signed in to the cloud stand-in, is killed with
// SIGKILL at a random moment of a pass that uploads, downloads and settles a conflict. Each round
// changes notes on both sides, then cuts several passes short one after another; after every
// kill each note on disk must hold one complete version of itself (the one before the pass or
// one written since), and at the end of the round a clean pass must bring the notes folder and the
// cloud to the same notes with every version of the round still there.
//
//   xvfb-run -a -s "-screen 0 1400x1000x24" node crash-mirror.mjs [series] [rounds] [kills per round] [seed]
//
// Series run side by side, each with its own account, home and notes folder.
//
// Without TESSARO_CLOUD_STANDIN a stand-in is started for the run (tests/e2e/cloud.mjs).
// crash-mirror.test.mjs runs fifty kills of these as part of the end-to-end tests.
import { execFile } from 'node:child_process';
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { otherComputer, useCloud } from './cloud.mjs';
import { notesOnDisk, startComputer } from './cloudProgram.mjs';
import { seededRandom as generator } from './seededRandom.mjs';

const run = promisify(execFile);
const folders = ['Clases', 'Clases/Unidad 1', 'Reuniones'];
const firstNotes = folders.flatMap((folder) => [1, 2, 3, 4, 5, 6, 7, 8].map((n) => `${folder}/nota ${n}.md`));
const requestDelayMs = 80;
// How the moment of a kill is drawn (see killDuringPass).
const earlyKillMs = 400;
const mostRequestsBeforeKill = 12;
const lateKillMs = 160;

// A copy that the mirror keeps of the losing version of a note: "X (versión del …).md", "… 2.md".
const copyPattern = /^(.*) \(versión del? [^)]*\)(?: \d+)?(\.md)$/;

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

async function children(pid) {
  const { stdout } = await run('pgrep', ['-P', String(pid)]).catch(() => ({ stdout: '' }));
  return stdout.split('\n').filter(Boolean).map(Number);
}

/**
 * Starts the program with `start` and kills it at a random moment of the pass its sign-in begins:
 * a quarter of the kills at a random time of the pass's first moments (its snapshot and listing),
 * the others a random time after a random one of the files API's next requests. Answers when the
 * program and its helpers are gone.
 */
async function killDuringPass(start, standin, random) {
  // Requests of every series running side by side count: the moment is random all the same.
  const count = async () =>
    (await standin.requests()).filter(
      (request) => request.method !== 'OPTIONS' && request.path.startsWith('/workspace/archivos'),
    ).length;
  const before = await count();
  const requests = async () => (await count()) - before;
  const computer = await start();
  const pid = await computer.pid();
  const helpers = await children(pid);
  const signedInAt = Date.now();
  if (random() < 0.25) {
    await new Promise((done) => setTimeout(done, Math.floor(random() * earlyKillMs)));
  } else {
    // Up to the chosen request, or the end of the pass when it makes fewer; a pass can take a
    // while to reach the cloud on a busy machine.
    const reached = 1 + Math.floor(random() * mostRequestsBeforeKill);
    let [seen, lastChange] = [0, Date.now()];
    while (seen < reached && Date.now() - lastChange < (seen === 0 ? 10000 : 1500)) {
      await new Promise((done) => setTimeout(done, 10));
      const now = await requests();
      if (now !== seen) [seen, lastChange] = [now, Date.now()];
    }
    await new Promise((done) => setTimeout(done, Math.floor(random() * lateKillMs)));
  }
  process.kill(pid, 'SIGKILL');
  const killAfterMs = Date.now() - signedInAt;
  const cloudRequestsBeforeKill = await requests();
  for (let wait = 0; wait < 100 && [pid, ...helpers].some(alive); wait++)
    await new Promise((done) => setTimeout(done, 100));
  // The web view's own processes end with their parent; one that lingers is ended here.
  for (const helper of helpers) if (alive(helper)) process.kill(helper, 'SIGKILL');
  // The driver lost its program: its session ends with an error, or not at all.
  await Promise.race([computer.stop(), new Promise((done) => setTimeout(done, 5000))]);
  if (alive(computer.program.driverPid)) process.kill(computer.program.driverPid, 'SIGTERM');
  return { killAfterMs, cloudRequestsBeforeKill };
}

/**
 * Runs `series` series of crash trials side by side, each with its own cloud account and its own
 * computer; each series runs `rounds` rounds of `killsPerRound` kills. Answers one record per
 * kill. Throws at the first kill after which a note is not whole, or the first round whose notes
 * do not come together after the clean pass.
 */
export async function runCrashTrials({
  series = 1,
  rounds,
  killsPerRound,
  seed = 1 + Math.floor(Math.random() * 2 ** 30),
  log = () => {},
}) {
  log(`seed ${seed}`);
  const cloud = await useCloud();
  try {
    await cloud.standin.reset();
    // Every request of the files API waits, so that a pass lasts long enough to be cut anywhere.
    await cloud.standin.fault({ path: '/workspace/archivos', delayMs: requestDelayMs });
    const all = await Promise.allSettled(
      Array.from({ length: series }, (_, index) =>
        crashSeries({
          standin: cloud.standin,
          account: { email: `docente${index + 1}@escuela.edu`, password: `clave de prueba ${index + 1}` },
          rounds,
          killsPerRound,
          random: generator(seed + index),
          label: series > 1 ? `series ${index + 1} (seed ${seed + index})` : `seed ${seed}`,
          log,
        }),
      ),
    );
    // Every series ends, its program stopped, before a failure is told.
    const failed = all.find((outcome) => outcome.status === 'rejected');
    if (failed) throw failed.reason;
    return all.flatMap((outcome) => outcome.value);
  } finally {
    await cloud.stop();
  }
}

async function crashSeries({ standin, account, rounds, killsPerRound, random, label, log }) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  const filler = (size) =>
    Array.from({ length: size }, () => pick(['a', 'e', 'o', 's', 'n', ' ', '\n', 'ñ', 'á'])).join('');
  const notePaths = [...firstNotes];
  const ids = await standin.addTeacher({ ...account, name: account.email, role: 'teacher' });
  const other = await otherComputer(standin, { ...account, institutionId: ids.institutionId });
  // Every complete version each note has had; a copy of a losing version counts as its note's.
  const versions = new Map();
  const remember = (path, text) => versions.set(path, [...(versions.get(path) ?? []), text]);
  const versionsOf = (path) => versions.get(path.replace(copyPattern, '$1$2')) ?? [];

  let computer = await startComputer({ account });
  const { notes } = computer;
  const home = computer.program.home;
  for (const folder of folders) await mkdir(computer.at(folder), { recursive: true });
  for (const path of notePaths) {
    const text = `# ${path}\n${filler(200)}`;
    remember(path, text);
    await writeFile(computer.at(path), text);
  }

  // The notes folder and the cloud hold the same notes, and each note one of its versions.
  const together = async () => {
    const [local, remote] = [await notesOnDisk(notes), await other.files()];
    if (JSON.stringify(Object.entries(local).sort()) !== JSON.stringify(Object.entries(remote).sort())) return false;
    return Object.entries(local).every(([path, text]) => versionsOf(path).includes(text)) ? local : false;
  };
  const records = [];
  try {
    await computer.until(together, 'the first copy of the notes to the cloud', 60000);

    await computer.stop();
    computer = null;

    for (let round = 1; round <= rounds; round++) {
      // Each kill of a round has its own notes to change, so that every version of the round must
      // be there at its end: the program never saw one replace another.
      const order = [...notePaths].sort(() => random() - 0.5);
      const changed = [];
      const fromCloud = new Set();
      for (let kill = 1; kill <= killsPerRound; kill++) {
        // While the program is down: an edit on this computer, one from another computer, one
        // note edited on both, and a new note from each side; texts of up to 150 KB, so that
        // writes take a while.
        const edit = (path, side) => `# ${path}\n${side} ${round}.${kill}\n${filler(Math.floor(random() * 150_000))}`;
        const [here, there, both] = order.slice(3 * (kill - 1), 3 * kill);
        const [newHere, newThere] = [
          `${pick(folders)}/nueva ${round}.${kill} aquí.md`,
          `${pick(folders)}/nueva ${round}.${kill} allá.md`,
        ];
        const writes = [
          [here, 'aquí'],
          [there, 'allá'],
          [both, 'aquí'],
          [both, 'allá'],
          [newHere, 'aquí'],
          [newThere, 'allá'],
        ];
        for (const [path, side] of writes) {
          const text = edit(path, side);
          remember(path, text);
          changed.push(text);
          if (side === 'aquí') {
            await writeFile(join(notes, path), text);
          } else if (path === newThere) {
            await other.upload(path, text);
          } else {
            await other.replace(path, text);
          }
        }
        notePaths.push(newHere, newThere);
        fromCloud.add(newThere);

        const record = await killDuringPass(() => startComputer({ home, notes, account }), standin, random);
        const afterKill = await notesOnDisk(notes);
        for (const [path, text] of Object.entries(afterKill)) {
          if (!versionsOf(path).includes(text)) {
            throw new Error(
              `round ${round}, kill ${kill} ${label}: after the kill ${path} holds no complete version of itself (${text.length} characters)`,
            );
          }
        }
        for (const path of notePaths.filter((path) => !fromCloud.has(path))) {
          if (!(path in afterKill))
            throw new Error(`round ${round}, kill ${kill} ${label}: after the kill ${path} is gone`);
        }
        records.push({ round, kill, ...record });
        log(
          `${label}, round ${round}, kill ${kill}: ${record.killAfterMs} ms after the sign-in, after ${record.cloudRequestsBeforeKill} files API requests of the cloud`,
        );
      }

      // A clean pass: the notes folder and the cloud come together with every version of the round.
      const restartedAt = Date.now();
      computer = await startComputer({ home, notes, account });
      const settled = await computer.until(
        together,
        `the notes and the cloud together again after round ${round}`,
        60000,
      );
      const lost = changed.filter((text) => !Object.values(settled).includes(text));
      if (lost.length > 0) throw new Error(`round ${round} ${label}: ${lost.length} versions were lost`);
      log(`${label}, round ${round}: together again ${Date.now() - restartedAt} ms after the restart`);
      await computer.stop();
      computer = null;
    }
  } finally {
    await computer?.stop();
  }
  return records;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const series = Number(process.argv[2] ?? 2);
  const rounds = Number(process.argv[3] ?? 5);
  const killsPerRound = Number(process.argv[4] ?? 5);
  const seed = process.argv[5] === undefined ? undefined : Number(process.argv[5]);
  const started = Date.now();
  const records = await runCrashTrials({ series, rounds, killsPerRound, seed, log: (line) => console.log(line) });
  const cut = records.filter((record) => record.cloudRequestsBeforeKill > 0).length;
  console.log(
    `${records.length} kills in ${series} × ${rounds} rounds, ${Math.round((Date.now() - started) / 1000)} s: every note whole after each kill, ` +
      `nothing lost after each round; ${cut} kills came after the pass had reached the files API`,
  );
}
