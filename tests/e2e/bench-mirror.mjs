// Benchmark, not a test: what an unchanged mirror pass costs in the real program, through the
// page's own disk side, the real bridge and the native file service, with the files client against
// the cloud stand-in. Notes folders of 5,000 notes in 200 folders and of 20,000 notes in 400
// folders (50,000 in 1,000 when asked for), beside the anchor, the same pass over 200 notes in 8
// folders, measured in the same run.
// The notes are put on the disk and in the cloud alike; the first pass only records them, the
// later ones find nothing to do. Then the program is started again on the same home folder and
// runs its first pass from the state it kept. Prints the time of each unchanged pass (median of
// the runs), how many passes one sync ran, the file-service calls of one pass, the first pass
// after the restart, and what the mirror said.
//   xvfb-run -a -s "-screen 0 1400x1000x24" node bench-mirror.mjs [runs] [sizes, e.g. 5000,20000]
// tools/bench-mirror.sh starts the stand-in and runs this.
import { execFile } from 'node:child_process';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { median, ms, ratio } from './bench/figures.mjs';
import { removeScratch } from './bench/scratchFolder.mjs';
import { useCloud } from './cloud.mjs';
import { eventually, startProgram } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..', '..');
const runs = Number(process.argv[2] ?? 5);
const sizes = (process.argv[3] ?? '5000,20000').split(',').map(Number);
const notesPerFolder = { 200: 25, 5000: 25, 20000: 50, 50000: 50 };
const notesRootName = 'Corvela-Tessaro';

/** `count` folders: a tenth of them at the top, the rest inside those. */
function folderPaths(count) {
  const tops = Math.max(1, Math.round(count / 10));
  const paths = [];
  for (let t = 0; t < tops && paths.length < count; t++) {
    paths.push(`Curso ${t + 1}`);
    for (let inner = 0; inner < count / tops - 1 && paths.length < count; inner++)
      paths.push(`Curso ${t + 1}/Unidad ${inner + 1}`);
  }
  return paths;
}

// The page's side, built with the deployment of the test build (TESSARO_TEST_DEPLOYMENT).
async function buildPageSide() {
  const deployment = process.env.TESSARO_TEST_DEPLOYMENT ?? join(top, 'tests', 'fixtures', 'deployment-loopback.json');
  await promisify(execFile)(
    join(top, 'web', 'node_modules', '.bin', 'vite'),
    ['build', '--config', 'vite.inProgram.bench.config.ts'],
    { cwd: join(top, 'web'), env: { ...process.env, TESSARO_DEPLOYMENT: deployment } },
  );
  return readFile(join(top, 'build-bench', 'mirror-pass', 'mirror-pass.js'), 'utf8');
}

// The same notes on the disk and in the cloud, under the account's notes root.
async function seed(standin, account, notesFolder, noteCount) {
  const perFolder = notesPerFolder[noteCount] ?? 25;
  const folders = folderPaths(Math.ceil(noteCount / perFolder));
  const owner = { userId: account.teacherId, institutionId: account.institutionId };
  const ids = new Map([['', await standin.addFolder({ ...owner, name: notesRootName })]]);
  for (const path of folders) {
    const slash = path.lastIndexOf('/');
    const [parent, name] = slash < 0 ? ['', path] : [path.slice(0, slash), path.slice(slash + 1)];
    ids.set(path, await standin.addFolder({ ...owner, name, parentId: ids.get(parent) }));
    await mkdir(join(notesFolder, path), { recursive: true });
  }
  const notes = folders.flatMap((folder) => Array.from({ length: perFolder }, (_, n) => [folder, `nota ${n + 1}.md`]));
  // The control channel takes a few at a time.
  for (let at = 0; at < notes.length; at += 32) {
    await Promise.all(
      notes.slice(at, at + 32).map(async ([folder, name]) => {
        const content = `# ${folder}, ${name}\nTexto de la nota.\n`;
        await writeFile(join(notesFolder, folder, name), content);
        await standin.addFile({
          createdBy: owner.userId,
          institutionId: owner.institutionId,
          name,
          folderId: ids.get(folder),
          content,
          mimeType: 'text/markdown',
        });
      }),
    );
  }
  return { notes: notes.length, folders: folders.length };
}

// Starts the program for `home` (a new one when not given), and the page's side in it, signed in.
async function startBench(pageSide, account, home, seedNotes) {
  const program = await startProgram(home ? { home } : {});
  const { driver } = program;
  const notesFolder = join(program.home, 'Notas');
  const shape = seedNotes ? await seedNotes(notesFolder) : undefined;
  await eventually(
    () => driver.executeScript('return document.querySelector("#root > .app") !== null'),
    'the frame',
    20000,
  );
  await driver.manage().setTimeouts({ script: 900000 });
  await driver.executeScript(pageSide);
  const failure = await driver.executeAsyncScript(
    `const [email, password, root, done] = arguments;
    window.__mirrorPassBench.start(email, password, root).then((bench) => { window.__bench = bench; done(null); }, (error) => done(String(error)));`,
    account.email,
    account.password,
    notesFolder,
  );
  if (failure) throw new Error(failure);
  const sync = async () => {
    const figures = await driver.executeAsyncScript(`const done = arguments[0];
      window.__bench.sync().then(done, (error) => done({ error: String(error) }));`);
    if (figures.error) throw new Error(figures.error);
    return figures;
  };
  const stop = async ({ remove }) => {
    await driver.executeAsyncScript('window.__bench.dispose().then(arguments[0], arguments[0])').catch(() => undefined);
    await program.stop();
    if (remove) await removeScratch(program.state);
  };
  return { program, shape, sync, stop };
}

// The records of the state files the program kept in its data folder.
async function recordsKept(home) {
  const folder = join(home, '.local', 'share');
  let count = 0;
  for (const app of await readdir(folder).catch(() => [])) {
    for (const name of await readdir(join(folder, app, 'espejo')).catch(() => [])) {
      count += Object.keys(JSON.parse(await readFile(join(folder, app, 'espejo', name), 'utf8')).records).length;
    }
  }
  return count;
}

async function measure(cloud, pageSide, noteCount) {
  const { standin } = cloud;
  const account = { email: `bench${noteCount}@escuela.edu`, password: 'clave de prueba' };
  const ids = await standin.addTeacher({ ...account, name: 'Ana', role: 'teacher' });
  const first = await startBench(pageSide, account, undefined, (folder) => seed(standin, ids, folder, noteCount));
  const home = first.program.home;
  let figures;
  try {
    const recorded = await first.sync();
    const unchanged = [];
    for (let run = 0; run < runs; run++) unchanged.push(await first.sync());
    figures = { ...first.shape, first: recorded, unchanged };
  } finally {
    await first.stop({ remove: false });
  }
  // The program again, on the same home folder: its first pass starts from the state it kept.
  const again = await startBench(pageSide, account, home);
  try {
    figures.restart = await again.sync();
    figures.kept = await recordsKept(home);
  } finally {
    await again.stop({ remove: true });
    await removeScratch(first.program.state);
  }
  figures.notices = [...new Set([figures.first, ...figures.unchanged, figures.restart].flatMap((run) => run.notices))];
  return figures;
}

const callsText = (calls) =>
  Object.entries(calls)
    .sort()
    .map(([name, count]) => `${name} ${count}`)
    .join(', ') || 'none';

function describe(label, figures) {
  const times = figures.unchanged.map((run) => run.ms);
  const passes = [...new Set(figures.unchanged.map((run) => run.passes))].join(' or ');
  return [
    `${label}: ${figures.notes} notes in ${figures.folders} folders`,
    `  first pass (records what both sides hold): ${ms(figures.first.ms)}, ${figures.first.passes} pass(es); file service: ${callsText(figures.first.calls)}`,
    `  unchanged pass: median ${ms(median(times))} of ${times.length} (${times.map((t) => t.toFixed(0)).join(', ')} ms); passes per sync: ${passes}`,
    `    of which the disk side's snapshot ${ms(median(figures.unchanged.map((run) => run.snapshotMs)))}, the cloud listing ${ms(median(figures.unchanged.map((run) => run.listingMs)))} (medians)`,
    `  file service in one unchanged pass: ${callsText(figures.unchanged.at(-1).calls)}`,
    `  after a restart of the program: first pass ${ms(figures.restart.ms)} (snapshot ${ms(figures.restart.snapshotMs)}, listing ${ms(figures.restart.listingMs)}),` +
      ` ${figures.restart.passes} pass(es); file service: ${callsText(figures.restart.calls)};` +
      ` records in the kept state files: ${figures.kept}`,
    `  the mirror said: ${figures.notices.length === 0 ? 'nothing' : figures.notices.join(' | ')}`,
  ].join('\n');
}

const cloud = await useCloud();
try {
  await cloud.standin.reset();
  const pageSide = await buildPageSide();
  const anchor = await measure(cloud, pageSide, 200);
  const lines = [
    'Unchanged mirror pass in the real program (disk side over the bridge, files client against the stand-in)',
    describe('anchor, the same pass over 200 notes', anchor),
  ];
  const anchorMs = median(anchor.unchanged.map((run) => run.ms));
  for (const size of sizes) {
    const figures = await measure(cloud, pageSide, size);
    const oursMs = median(figures.unchanged.map((run) => run.ms));
    lines.push(
      describe(`${size} notes`, figures),
      `  against the anchor: ${ratio(oursMs, anchorMs)} the time for ${(figures.notes / anchor.notes).toFixed(0)}x the notes`,
    );
  }
  console.log(lines.join('\n'));
} finally {
  await cloud.stop();
}
