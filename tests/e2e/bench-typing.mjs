// Benchmark, not a test: opening a note and typing in it, in the program and in its anchor, a
// bare CodeMirror page built from the same editor packages and loaded in WebKitGTK's MiniBrowser.
// Both are driven the same way (WebKitWebDriver, real key actions), both paint in software (the
// program always does; MiniBrowser is told to) and both are measured by the same in-page probe
// (bench/pageProbe.mjs); rounds alternate between them and the figures are medians of rounds. A 50 MB single-line note gets one round of each at the end.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1400x1000x24" node bench-typing.mjs [rounds] [keys]
//   rounds: rounds of each (default 3); keys: keys typed at each of the three places (default 15);
//   --no-long-line leaves out the 50 MB note; --only-long-line types in the 50 MB note alone;
//   --only-100-lines types in the 100-line note alone (no 10,000 lines, no 50 MB line).
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { buildAnchorPage } from './bench/anchorPage.mjs';
import { median, ms, percentile, ratio } from './bench/figures.mjs';
import { softwarePainting, startDrivenMiniBrowser } from './bench/miniBrowser.mjs';
import { longLine, outlineNote } from './bench/noteText.mjs';
import { chooseNotesFolder, endRun, rowOf } from './bench/programRun.mjs';
import {
  armOpen,
  armTyping,
  keysToType,
  opened,
  placeCursor,
  quiet,
  stopWatchingFrames,
  typeKeys,
  watchFrames,
} from './bench/pageProbe.mjs';
import { serveFolders } from './bench/staticServer.mjs';
import { programBinary, startProgram } from './harness.mjs';

const args = process.argv.slice(2);
const numbers = args.filter((arg) => !arg.startsWith('--')).map(Number);
const rounds = numbers[0] ?? 3;
const keysPerPlace = numbers[1] ?? 15;
const onlyLongLine = args.includes('--only-long-line');
const onlyShort = args.includes('--only-100-lines');
const withLongLine = onlyLongLine || (!onlyShort && !args.includes('--no-long-line'));
// Where the keys go: the end of the line at these fractions of the note.
const places = [0.05, 0.5, 0.95];
const longKeys = 3;

const notes = [
  { name: 'Cien líneas.md', label: '100 lines', text: outlineNote(100) },
  ...(onlyShort ? [] : [{ name: 'Diez mil líneas.md', label: '10,000 lines', text: outlineNote(10000) }]),
];
const long = withLongLine ? { name: 'Una línea larga.md', text: longLine(50_000_000) } : null;
const size = (text) => {
  const bytes = Buffer.byteLength(text);
  return bytes >= 1e6 ? `${(bytes / 1e6).toFixed(1)} MB` : `${(bytes / 1000).toFixed(1)} kB`;
};

const work = await mkdtemp(join(tmpdir(), 'tessaro-bench-typing-'));
const served = join(work, 'notas');
await mkdir(served);
for (const note of [...notes, ...(long ? [long] : [])]) await writeFile(join(served, note.name), note.text);
const server = await serveFolders([
  ['/notes/', served],
  ['/', await buildAnchorPage()],
]);

const docLength = (driver) => driver.executeScript('return window.__benchProbe.view().state.doc.length;');

/**
 * Opens the note through `target` (the element whose click opens it), then types at each place;
 * with `watch`, also the longest time between frames while typing.
 */
async function openAndType(driver, target, text, keys, watch) {
  const element = await target();
  await quiet(driver);
  await armOpen(driver, text);
  await element.click();
  const open = await opened(driver);
  const samples = [];
  let longestGapMs = 0;
  for (const fraction of keys.places) {
    await armTyping(driver);
    await placeCursor(driver, fraction);
    const before = await docLength(driver);
    if (watch) await watchFrames(driver);
    samples.push(...(await typeKeys(driver, keysToType(keys.count))));
    if (watch) longestGapMs = Math.max(longestGapMs, (await stopWatchingFrames(driver)).longestMs);
    // Every key must have reached the note, or the figures are not of typing.
    const after = await docLength(driver);
    if (after !== before + keys.count)
      throw new Error(`typed ${keys.count} keys but the note grew by ${after - before}`);
  }
  return { open, samples, longestGapMs };
}

// The program's window and editor box, taken from its first round: the anchor gets the same.
let layout = null;

const readLayout = async (driver) => ({
  window: await driver.manage().window().getRect(),
  box: await driver.executeScript(`
    const box = document.querySelector('.cm-editor').getBoundingClientRect();
    return { width: Math.round(box.width), height: Math.round(box.height) };`),
});

// How long one script (a key's sample, an open) may take: minutes only for the long line.
const scriptLimit = (watch) => ({ script: watch ? 600000 : 120000 });

async function ourRound(roundNotes, keys, { watch = false } = {}) {
  const program = await startProgram();
  const { driver } = program;
  try {
    await driver.manage().setTimeouts(scriptLimit(watch));
    const folder = join(program.home, 'Notas');
    await mkdir(folder);
    for (const note of roundNotes) await writeFile(join(folder, note.name), note.text);
    await chooseNotesFolder(program, folder);
    const figures = {};
    for (const note of roundNotes) {
      figures[note.name] = await openAndType(
        driver,
        () => rowOf(driver, join(folder, note.name)),
        note.text,
        keys,
        watch,
      );
    }
    return figures;
  } finally {
    // Taken even when typing failed, so that the anchor still gets the program's window.
    layout ??= await readLayout(driver).catch(() => null);
    await endRun(program);
  }
}

async function anchorRound(roundNotes, keys, { watch = false } = {}) {
  const browser = await startDrivenMiniBrowser(softwarePainting);
  const { driver } = browser;
  try {
    await driver.manage().setTimeouts(scriptLimit(watch));
    await driver.manage().window().setRect({ width: layout.window.width, height: layout.window.height });
    const query = new URLSearchParams({
      notes: roundNotes.map((note) => note.name).join(','),
      width: String(layout.box.width),
      height: String(layout.box.height),
    });
    await driver.get(`${server.base}/index.html?${query}`);
    const figures = {};
    for (const note of roundNotes) {
      const button = () =>
        driver.wait(
          async () =>
            driver.executeScript(
              'return document.querySelector(`button[data-note="${CSS.escape(arguments[0])}"]`);',
              note.name,
            ),
          20000,
          'the open button',
        );
      figures[note.name] = await openAndType(driver, button, note.text, keys, watch);
    }
    return figures;
  } finally {
    await browser.stop();
  }
}

// Per round: p50 and p99 of each measure over that round's keys; then medians of rounds.
const summary = (runs, name) => {
  const per = runs.map((figures) => {
    const { open, samples } = figures[name];
    const frame = samples.map((sample) => sample.frameMs);
    const updated = samples.map((sample) => sample.updatedMs);
    return {
      frame50: percentile(frame, 50),
      frame99: percentile(frame, 99),
      updated50: percentile(updated, 50),
      updated99: percentile(updated, 99),
      open: open.paintedMs,
    };
  });
  const of = (key) => ({ median: median(per.map((round) => round[key])), rounds: per.map((round) => round[key]) });
  return {
    frame50: of('frame50'),
    frame99: of('frame99'),
    updated50: of('updated50'),
    updated99: of('updated99'),
    open: of('open'),
  };
};

const line = (label, ours, anchor, goal = '') => {
  const all = (figure) => figure.rounds.map((value) => value.toFixed(0)).join(', ');
  console.log(
    `  ${label.padEnd(30)} ours ${ms(ours.median).padStart(8)}   anchor ${ms(anchor.median).padStart(8)}` +
      `   ratio ${ratio(ours.median, anchor.median).padStart(6)}${goal ? `  (goal ≤ ${goal})` : ''}` +
      `   rounds: ours ${all(ours)}; anchor ${all(anchor)}`,
  );
};

try {
  const keys = { places, count: keysPerPlace };
  const ours = [];
  const anchor = [];
  for (let round = 0; !onlyLongLine && round < rounds; round++) {
    ours.push(await ourRound(notes, keys));
    anchor.push(await anchorRound(notes, keys));
  }
  if (!onlyLongLine)
    console.log(
      `typing: ${rounds} rounds each, ours and anchor alternating; ${keysPerPlace} keys at each of ` +
        `${places.length} places (end of the line at ${places.map((f) => `${f * 100}%`).join(', ')}) per note and round`,
    );
  const describeRuns = () =>
    console.log(
      `ours: ${relative(process.cwd(), programBinary) || programBinary}; ` +
        `anchor: bare CodeMirror page in MiniBrowser, window ${layout.window.width}x${layout.window.height}, ` +
        `editor box ${layout.box.width}x${layout.box.height} as in ours; both paint in software (ours: hardware ` +
        `acceleration policy never; MiniBrowser: ${Object.entries(softwarePainting)
          .map(([k, v]) => `${k}=${v}`)
          .join(' ')})`,
    );
  if (!onlyLongLine) describeRuns();
  for (const note of onlyLongLine ? [] : [...notes].reverse()) {
    const o = summary(ours, note.name);
    const a = summary(anchor, note.name);
    const goal = note.text.split('\n').length >= 10000 ? '1.25x' : '1.1x';
    console.log(`note of ${note.label} (${size(note.text)}): medians of rounds`);
    line('keystroke to next frame p50', o.frame50, a.frame50, goal);
    line('keystroke to next frame p99', o.frame99, a.frame99, goal);
    line('keydown to editor updated p50', o.updated50, a.updated50);
    line('keydown to editor updated p99', o.updated99, a.updated99);
    line('open to first painted frame', o.open, a.open, goal === '1.25x' ? '1.3x' : '');
  }

  if (long) {
    const longKeysAt = { places: [1], count: longKeys };
    const report = (who, figures) => {
      if (figures instanceof Error) {
        console.log(`  ${who}: did not finish: ${figures.message.split('\n')[0]}`);
        return;
      }
      const { open, samples, longestGapMs } = figures[long.name];
      console.log(
        `  ${who.padEnd(6)} open to first painted frame ${ms(open.paintedMs)}; keystroke to next frame median ` +
          `${ms(median(samples.map((s) => s.frameMs)))} (each: ${samples.map((s) => s.frameMs.toFixed(0)).join(', ')} ms), ` +
          `keydown to editor updated median ${ms(median(samples.map((s) => s.updatedMs)))}; ` +
          `longest time between frames while typing ${ms(longestGapMs)}`,
      );
    };
    console.log(
      `note of one line of ${size(long.text)}: one round each, ${longKeys} keys at its end ` +
        '(goal: ours keystroke to next frame ≤ 500 ms)',
    );
    const ourFigures = await ourRound([long], longKeysAt, { watch: true }).catch((error) => error);
    if (!layout) {
      const why = ourFigures instanceof Error ? `: ${ourFigures.message.split('\n')[0]}` : '';
      throw new Error(`the program showed no editor, so the anchor has no window to match${why}`);
    }
    if (onlyLongLine) describeRuns();
    report('ours', ourFigures);
    report('anchor', await anchorRound([long], longKeysAt, { watch: true }).catch((error) => error));
  }
} finally {
  await server.close();
  await rm(work, { recursive: true, force: true });
}
