// Benchmark, not a test: what an unchanged mirror pass costs in the real program, through the
// page's own disk side, the real bridge and the native file service, with the files client against
// the cloud stand-in. Notes folders of 5,000 notes in 200 folders and of 20,000 notes in 400
// folders, beside the anchor, the same pass over 200 notes in 8 folders, measured in the same run.
// The notes are put on the disk and in the cloud alike; the first pass only records them, the
// later ones find nothing to do. Prints the time of each unchanged pass (median of the runs), how
// many passes one sync ran, and the file-service calls of one pass.
//   xvfb-run -a -s "-screen 0 1400x1000x24" node bench-mirror.mjs [runs] [sizes, e.g. 5000,20000]
// tools/bench-mirror.sh starts the stand-in and runs this.
import { execFile } from 'node:child_process';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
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
const notesPerFolder = { 200: 25, 5000: 25, 20000: 50 };
const notesRootName = 'Corvela-Tessaro';

/** `count` folders: a tenth of them at the top, the rest inside those. */
function folderPaths(count) {
  const tops = Math.max(1, Math.round(count / 10));
  const paths = [];
  for (let t = 0; t < tops && paths.length < count; t++) {
    paths.push(`Curso ${t + 1}`);
    for (let inner = 0; inner < count / tops - 1 && paths.length < count; inner++) paths.push(`Curso ${t + 1}/Unidad ${inner + 1}`);
  }
  return paths;
}

// The page's side, built with the deployment of the test build (TESSARO_TEST_DEPLOYMENT).
async function buildPageSide() {
  const deployment = process.env.TESSARO_TEST_DEPLOYMENT ?? join(top, 'tests', 'fixtures', 'deployment-loopback.json');
  await promisify(execFile)(join(top, 'web', 'node_modules', '.bin', 'vite'),
    ['build', '--config', 'vite.inProgram.bench.config.ts'], { cwd: join(top, 'web'), env: { ...process.env, TESSARO_DEPLOYMENT: deployment } });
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
    await Promise.all(notes.slice(at, at + 32).map(async ([folder, name]) => {
      const content = `# ${folder}, ${name}\nTexto de la nota.\n`;
      await writeFile(join(notesFolder, folder, name), content);
      await standin.addFile({ createdBy: owner.userId, institutionId: owner.institutionId, name, folderId: ids.get(folder), content, mimeType: 'text/markdown' });
    }));
  }
  return { notes: notes.length, folders: folders.length };
}

async function measure(cloud, pageSide, noteCount) {
  const { standin } = cloud;
  const email = `bench${noteCount}@escuela.edu`;
  const password = 'clave de prueba';
  const account = await standin.addTeacher({ email, password, name: 'Ana', role: 'teacher' });
  const program = await startProgram();
  try {
    const { driver } = program;
    const notesFolder = join(program.home, 'Notas');
    const shape = await seed(standin, account, notesFolder, noteCount);
    await eventually(() => driver.executeScript('return document.querySelector("#root > .app") !== null'), 'the frame', 20000);
    await driver.manage().setTimeouts({ script: 900000 });
    await driver.executeScript(pageSide);
    await driver.executeAsyncScript(`const [email, password, root, done] = arguments;
      window.__mirrorPassBench.start(email, password, root).then((bench) => { window.__bench = bench; done(null); }, (error) => done(String(error)));`,
    email, password, notesFolder).then((failure) => { if (failure) throw new Error(failure); });
    const sync = async () => {
      const figures = await driver.executeAsyncScript(`const done = arguments[0];
        window.__bench.sync().then(done, (error) => done({ error: String(error) }));`);
      if (figures.error) throw new Error(figures.error);
      return figures;
    };
    const first = await sync();
    const unchanged = [];
    for (let run = 0; run < runs; run++) unchanged.push(await sync());
    const problems = [...first.notices, ...unchanged.flatMap((figures) => figures.notices)];
    if (problems.length > 0) throw new Error(`the mirror said: ${[...new Set(problems)].join(' | ')}`);
    await driver.executeScript('window.__bench.dispose()');
    return { ...shape, first, unchanged };
  } finally {
    await program.stop();
    await removeScratch(program.state);
  }
}

const callsText = (calls) => Object.entries(calls).sort().map(([name, count]) => `${name} ${count}`).join(', ') || 'none';

function describe(label, figures) {
  const times = figures.unchanged.map((run) => run.ms);
  const passes = [...new Set(figures.unchanged.map((run) => run.passes))].join(' or ');
  return [
    `${label}: ${figures.notes} notes in ${figures.folders} folders`,
    `  first pass (records what both sides hold): ${ms(figures.first.ms)}, ${figures.first.passes} pass(es); file service: ${callsText(figures.first.calls)}`,
    `  unchanged pass: median ${ms(median(times))} of ${times.length} (${times.map((t) => t.toFixed(0)).join(', ')} ms); passes per sync: ${passes}`,
    `  file service in one unchanged pass: ${callsText(figures.unchanged.at(-1).calls)}`,
  ].join('\n');
}

const cloud = await useCloud();
try {
  await cloud.standin.reset();
  const pageSide = await buildPageSide();
  const anchor = await measure(cloud, pageSide, 200);
  const lines = ['Unchanged mirror pass in the real program (disk side over the bridge, files client against the stand-in)',
    describe('anchor, the same pass over 200 notes', anchor)];
  const anchorMs = median(anchor.unchanged.map((run) => run.ms));
  for (const size of sizes) {
    const figures = await measure(cloud, pageSide, size);
    const oursMs = median(figures.unchanged.map((run) => run.ms));
    lines.push(describe(`${size} notes`, figures), `  against the anchor: ${ratio(oursMs, anchorMs)} the time for ${(figures.notes / anchor.notes).toFixed(0)}x the notes`);
  }
  console.log(lines.join('\n'));
} finally {
  await cloud.stop();
}
