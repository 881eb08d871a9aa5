// Benchmark, not a test: how long the sidebar takes to show a notes folder of 10,000 notes in 500
// folders after a page load, with the folders closed (500 rows) and with all of them open
// (10,500 rows), runs of the two alternating; then opening one folder of 50,000 notes with a
// click, with the longest time the page went without drawing a frame and the longest block of its
// main thread meanwhile, and the same for the page left alone just before. Medians of runs.
// Where the 10,500 rows miss 1.3x of the 500, it prints the parts of the difference: the shell
// listing the 500 open folders, measured apart in the same page, and the page's own work.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1400x1000x24" node bench-sidebar.mjs [runs] [big-runs]
//
// A listing counts as shown at the end of the first frame drawn once all its rows are in the
// document, or, for a tree that draws only the rows in view, once the rows in view are there and
// the tree scrolls as far as all rows need; after each timed run the last row is scrolled to and
// must be there.
import { mkdir, writeFile } from 'node:fs/promises';
import { cpus, loadavg } from 'node:os';
import { join } from 'node:path';
import { median, ms, ratio } from './bench/figures.mjs';
import { chooseNotesFolder, endRun, rowOf, rowSelector } from './bench/programRun.mjs';
import { quiet, stopWatchingFrames, watchFrames } from './bench/pageProbe.mjs';
import { startProgram } from './harness.mjs';

const runs = Number(process.argv[2] ?? 5);
const bigRuns = Number(process.argv[3] ?? Math.min(runs, 2));
const folderCount = 500;
const notesPerFolder = 20;
const bigFolderNotes = 50000;
const idleWatchMs = 3000;
const goalRatio = 1.3;
// As the sidebar lists open folders (web/src/sidebar/folderListing.ts): so many to a call, so
// many calls at once.
const foldersPerCall = 25;
const callsAtOnce = 20;

const noteName = (n) => `Nota ${String(n).padStart(5, '0')}.md`;

async function makeNotesFolder(root) {
  const folders = [];
  for (let f = 0; f < folderCount; f++) {
    const folder = join(root, `Carpeta ${String(f).padStart(3, '0')}`);
    folders.push(folder);
    await mkdir(folder, { recursive: true });
    await Promise.all(
      Array.from({ length: notesPerFolder }, (_, n) =>
        writeFile(join(folder, noteName(n)), `# Nota ${n}\n\nTexto de la nota ${n} de la carpeta ${f}.\n`),
      ),
    );
  }
  return folders;
}

async function makeBigFolder(folder) {
  await mkdir(folder, { recursive: true });
  for (let start = 0; start < bigFolderNotes; start += 1000) {
    await Promise.all(
      Array.from({ length: 1000 }, (_, i) => writeFile(join(folder, noteName(start + i)), `Nota ${start + i}\n`)),
    );
  }
}

// In the page: null while `expected` rows are not shown (see the top of this file), else the end
// of the first frame drawn with them.
const shownScript = `
  const [expected, done] = arguments;
  const shown = () => {
    const rows = document.querySelectorAll('.tree-row');
    if (rows.length >= expected) return true;
    if (rows.length === 0) return false;
    let scroller = rows[0].parentElement;
    while (scroller && !/(auto|scroll)/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
    if (!scroller) return false;
    const rowHeight = rows[0].getBoundingClientRect().height;
    const inView = Math.min(expected, Math.floor(scroller.clientHeight / rowHeight));
    return rows.length >= inView && scroller.scrollHeight >= expected * rowHeight * 0.98;
  };
  if (!shown()) done(null);
  else requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done(performance.now());
    channel.port2.postMessage(0);
  });`;

const whenShown = (driver, rows, timeoutMs = 120000) =>
  driver.wait(async () => driver.executeAsyncScript(shownScript, rows), timeoutMs, `${rows} rows shown`, 10);

// The time the shell takes to list `folders` as the sidebar asks for them, from the page, in ms.
const listingScript = `
  const [folders, perCall, atOnce, done] = arguments;
  const groups = [];
  for (let at = 0; at < folders.length; at += perCall) groups.push(folders.slice(at, at + perCall));
  const started = performance.now();
  let next = 0;
  const lister = async () => {
    while (next < groups.length) {
      await window.__TESSARO_INTERNALS__.invoke('plugin:fs|read_dir', { paths: groups[next++], offset: 0, limit: 2000 });
    }
  };
  Promise.all(Array.from({ length: atOnce }, lister)).then(() => done(performance.now() - started), (error) => done(String(error)));`;

async function listingMs(driver, folders) {
  const took = await driver.executeAsyncScript(listingScript, folders, foldersPerCall, callsAtOnce);
  if (typeof took !== 'number') throw new Error(`listing the open folders failed: ${took}`);
  return took;
}

// Scrolls the tree to its end, checks that the row of `lastPath` is drawn, and back to the top.
async function checkLastRow(driver, lastPath) {
  const scrollAll = (to) =>
    driver.executeAsyncScript(
      `
    const [to, done] = arguments;
    let scroller = document.querySelector('.tree-row').parentElement;
    while (scroller && !/(auto|scroll)/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
    scroller.scrollTop = to === 'end' ? scroller.scrollHeight : 0;
    requestAnimationFrame(() => requestAnimationFrame(() => done()));`,
      to,
    );
  await scrollAll('end');
  await rowOf(driver, lastPath, 20000);
  await scrollAll('top');
}

const program = await startProgram();
try {
  const { driver } = program;
  await driver.manage().setTimeouts({ script: 300000 });
  const notes = join(program.home, 'Notas');
  const folders = await makeNotesFolder(notes);

  // The notes folder is chosen once, as a user would at first start; the page keeps it.
  await chooseNotesFolder(program, notes);
  await whenShown(driver, folderCount);
  const remember = (open) =>
    driver.executeScript("localStorage.setItem('corvela_editor_barra_abiertas', JSON.stringify(arguments[0]));", open);

  const cases = [
    { name: 'folders closed', open: [], rows: folderCount, last: folders.at(-1) },
    {
      name: 'all folders open',
      open: folders,
      rows: folderCount * (notesPerFolder + 1),
      last: join(folders.at(-1), noteName(notesPerFolder - 1)),
    },
  ];
  const times = new Map(cases.map((c) => [c.name, []]));
  const listings = [];
  const loads = [loadavg()[0]];
  for (let i = 0; i < runs; i++) {
    for (const c of cases) {
      await remember(c.open);
      await driver.navigate().refresh();
      times.get(c.name).push(await whenShown(driver, c.rows));
      await checkLastRow(driver, c.last);
    }
    listings.push(await listingMs(driver, folders));
    loads.push(loadavg()[0]);
  }
  await endRun(program);
  const all = (values) => values.map((value) => value.toFixed(0)).join(', ');
  const [closed, open] = cases.map((c) => median(times.get(c.name)));
  console.log(
    `sidebar: notes folder of ${folderCount * notesPerFolder} notes in ${folderCount} folders, ${runs} loads of each case alternating; medians of runs`,
  );
  console.log(
    `folders closed: ${cases[0].rows} rows shown ${ms(closed)} after the page load started (runs: ${all(times.get(cases[0].name))})`,
  );
  console.log(
    `all folders open: ${cases[1].rows} rows shown ${ms(open)} after the page load started (runs: ${all(times.get(cases[1].name))})`,
  );
  const runRatios = times.get(cases[1].name).map((t, i) => t / times.get(cases[0].name)[i]);
  const missed = runRatios.filter((r) => r > goalRatio).length;
  console.log(
    `ratio ${cases[1].rows} rows / ${cases[0].rows} rows: ${ratio(open, closed)} (goal ≤ ${goalRatio}x); ` +
      `each run against the closed load before it: ${runRatios.map((r) => `${r.toFixed(2)}x`).join(', ')}; ` +
      `machine load (1 min) ${Math.min(...loads).toFixed(1)} to ${Math.max(...loads).toFixed(1)} on ${cpus().length} processors`,
  );
  if (open / closed > goalRatio || missed > 0) {
    const extra = open - closed;
    const listing = median(listings);
    console.log(
      `why not within ${goalRatio}x${missed > 0 ? ` (${missed} of ${runs} runs over)` : ''}: the 500 rows take ${ms(closed)} from the page load's start, ` +
        `which leaves ${ms((goalRatio - 1) * closed)} for the 10,000 more rows; they add ${ms(extra)}: ` +
        `the shell listing the ${folders.length} open folders (${(folders.length * notesPerFolder).toLocaleString('en-US')} notes, ${foldersPerCall} folders a call, ` +
        `${callsAtOnce} calls at once) takes ${ms(listing)} of it (measured apart after each pair of loads, runs: ${all(listings)}), ` +
        `and the rest, ${ms(Math.max(0, extra - listing))}, is the page's side: taking the answers in, sorting and drawing the rows ` +
        `(a remainder, as both overlap the page's start); a busy machine stretches both`,
    );
  }

  // The big folder lives in a notes folder of its own, chosen at the first start of a new run.
  const bigProgram = await startProgram();
  const bigFigures = [];
  try {
    const d = bigProgram.driver;
    await d.manage().setTimeouts({ script: 300000 });
    const bigSet = join(bigProgram.home, 'Notas');
    const grande = join(bigSet, 'Grande');
    await makeBigFolder(grande);
    await chooseNotesFolder(bigProgram, bigSet);
    const caret = `${rowSelector(grande)
      .split(', ')
      .map((s) => `${s} .tree-caret`)
      .join(', ')}`;
    for (let i = 0; i < bigRuns; i++) {
      await rowOf(d, grande);
      await quiet(d);
      // The anchor: the same page left alone for a while, so the load of the machine shows.
      await watchFrames(d, { tasks: true });
      await new Promise((resolve) => setTimeout(resolve, idleWatchMs));
      const idle = await stopWatchingFrames(d);
      await watchFrames(d, { tasks: true });
      await d.executeScript(`window.__benchClick = null;
        addEventListener('click', (event) => { window.__benchClick = event.timeStamp; }, { capture: true, once: true });`);
      await d.findElement({ css: caret }).click();
      const shown = await whenShown(d, bigFolderNotes + 1, 300000);
      await quiet(d, 60000);
      const frames = await stopWatchingFrames(d);
      const clicked = await d.executeScript('return window.__benchClick;');
      bigFigures.push({
        shownMs: shown - clicked,
        longestMs: frames.longestMs,
        taskMs: frames.longestTaskMs,
        taskSource: frames.taskSource,
        idleLongestMs: idle.longestMs,
        idleTaskMs: idle.longestTaskMs,
      });
      await checkLastRow(d, join(grande, noteName(bigFolderNotes - 1)));
      // Closed again for the next run.
      await d.findElement({ css: caret }).click();
      await d.wait(
        async () => d.executeScript('return document.querySelectorAll(".tree-row").length <= 2;'),
        300000,
        'the big folder to close',
      );
      // A fresh page, so that the next run lists the folder again rather than showing the kept listing.
      await d.navigate().refresh();
    }
  } finally {
    await endRun(bigProgram);
  }
  const shown = bigFigures.map((f) => f.shownMs);
  const longest = bigFigures.map((f) => f.longestMs);
  const tasks = bigFigures.map((f) => f.taskMs);
  const taskSource =
    bigFigures[0]?.taskSource === 'longtask' ? "the engine's long-task entries" : "a 4 ms timer's longest delay";
  console.log(
    `one folder of ${bigFolderNotes} notes opened with a click, ${bigRuns} runs: shown after ${ms(median(shown))} ` +
      `(runs: ${all(shown)}); longest time without a frame ${ms(median(longest))} (runs: ${all(longest)}); ` +
      `longest block of the page ${ms(median(tasks))} (goal ≤ 100 ms; from ${taskSource}) (runs: ${all(tasks)})`,
  );
  const idleLongest = bigFigures.map((f) => f.idleLongestMs);
  const idleTasks = bigFigures.map((f) => f.idleTaskMs);
  console.log(
    `the same page left alone for ${idleWatchMs} ms before each click: longest time without a frame ` +
      `${ms(median(idleLongest))} (runs: ${all(idleLongest)}); longest block ${ms(median(idleTasks))} (runs: ${all(idleTasks)})`,
  );
} finally {
  await endRun(program);
}
