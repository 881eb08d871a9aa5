// Benchmark, not a test: time from process start to the page's first rendered frame (first
// contentful paint), for the program and for its anchor, WebKitGTK's MiniBrowser started on the
// same built page; with the resident memory of each then, the page load to first paint, and the
// size of the page's scripts. Runs alternate between the two; figures are medians of runs.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1400x1000x24" node bench-startup.mjs [runs]
//
// Both start alone, as a person starts them, each with a fresh home folder, and both run the same
// probe, which writes the paint time and the size of the page's view to the console:
// - the program serves its page from its own URI scheme (Brotli-compressed assets built into the
//   binary) and runs it with its shell; the test build adds the probe as a page script and prints
//   the console;
// - MiniBrowser gets the same files from a loopback HTTP server, which adds the probe at the end
//   of index.html, and the page finds no shell and takes its browser path. Its view is sized to
//   the program's (a GTK module, anchor/viewSize.c): painting the first frames is a large part of
//   the start and grows with the area, and MiniBrowser's own view is smaller than the program's
//   window.
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { buildViewSizeModule } from './bench/anchorViewSize.mjs';
import { pageFolderOf, scriptSizes } from './bench/builtPage.mjs';
import { median, ms, ratio } from './bench/figures.mjs';
import { eventually, programBinary } from './harness.mjs';
import { launchMiniBrowser } from './bench/miniBrowser.mjs';
import { launchProgramAlone } from './bench/programAlone.mjs';
import { childrenResidentKiB, processStartMs, residentKiB } from './bench/processInfo.mjs';
import { removeScratch } from './bench/scratchFolder.mjs';
import { serveFolders } from './bench/staticServer.mjs';

const runs = Number(process.argv[2] ?? 7);

const probe = `new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) {
    if (entry.name === 'first-contentful-paint') {
      console.log('bench-first-paint ' + (performance.timeOrigin + entry.startTime) + ' ' + entry.startTime + ' ' + innerWidth + 'x' + innerHeight);
    }
  }
}).observe({ type: 'paint', buffered: true });`;

const page = await pageFolderOf(programBinary);
const server = await serveFolders([['/', page]], {
  rewrite: (path, html) => (path.endsWith('/index.html') ? html.replace('</body>', `<script>${probe}</script></body>`) : html),
});
const scratch = await mkdtemp(join(tmpdir(), 'tessaro-bench-startup-'));
const sizedTo = buildViewSizeModule(scratch);
let programView = null;

// One start of `launched`: the paint line it prints, with its memory then.
async function measure(launched, who) {
  try {
    const started = await processStartMs(launched.pid);
    const [painted, loadToPaint, view] = await eventually(() => {
      const found = launched.lines().map((text) => /CONSOLE LOG bench-first-paint (\S+) (\S+) (\S+)/.exec(text)).find(Boolean);
      return found ? [Number(found[1]), Number(found[2]), found[3]] : null;
    }, `the first paint in ${who}`, 20000);
    return {
      startToPaint: painted - started,
      loadToPaint,
      view,
      residentKiB: await residentKiB(launched.pid),
      webKiB: await childrenResidentKiB(launched.pid),
    };
  } finally {
    await launched.stop();
  }
}

async function ours() {
  const run = await measure(await launchProgramAlone(probe), 'the program');
  programView ??= run.view;
  return run;
}

async function anchor() {
  return measure(await launchMiniBrowser(`${server.base}/index.html`, sizedTo(programView)), 'MiniBrowser');
}

try {
  const results = { ours: [], anchor: [] };
  for (let i = 0; i < runs; i++) {
    results.ours.push(await ours());
    results.anchor.push(await anchor());
  }
  const of = (who, key) => results[who].map((run) => run[key]);
  const figure = (key) => [median(of('ours', key)), median(of('anchor', key))];
  const all = (who, key) => of(who, key).map((value) => value.toFixed(0)).join(', ');
  const views = (who) => [...new Set(of(who, 'view'))].join(', ');
  const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

  console.log(`start-up: ${runs} runs each, the program and MiniBrowser alternating, both started alone; medians of runs`);
  console.log(`ours: ${relative(process.cwd(), programBinary) || programBinary}; anchor: MiniBrowser on ${relative(process.cwd(), page) || page} over loopback HTTP`);
  console.log(`page views: ours ${views('ours')}; MiniBrowser ${views('anchor')} (sized to ours)`);
  const [oursStart, anchorStart] = figure('startToPaint');
  console.log(`process start to first paint: ours ${ms(oursStart)}, MiniBrowser ${ms(anchorStart)}, ratio ${ratio(oursStart, anchorStart)} (goal ≤ 0.9x)` +
    ` (runs: ours ${all('ours', 'startToPaint')}; MiniBrowser ${all('anchor', 'startToPaint')})`);
  const [oursLoad, anchorLoad] = figure('loadToPaint');
  console.log(`page load to first paint: ours ${ms(oursLoad)}, MiniBrowser ${ms(anchorLoad)}` +
    ` (runs: ours ${all('ours', 'loadToPaint')}; MiniBrowser ${all('anchor', 'loadToPaint')})`);
  const [oursResident, anchorResident] = figure('residentKiB');
  console.log(`resident memory of the program: median ${mib(oursResident)} (MiniBrowser: ${mib(anchorResident)})`);
  const [oursWeb, anchorWeb] = figure('webKiB');
  console.log(`resident memory of its web processes: median ${mib(oursWeb)} (MiniBrowser's: ${mib(anchorWeb)})`);
  const sizes = await scriptSizes(page);
  const kb = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;
  console.log(`page scripts: main chunk ${sizes.main.name} ${kb(sizes.main.bytes)} (gzip ${kb(sizes.main.gzipBytes)}); ` +
    `all ${sizes.all.count} scripts ${kb(sizes.all.bytes)} (gzip ${kb(sizes.all.gzipBytes)})`);
} finally {
  await server.close();
  await removeScratch(scratch);
}
