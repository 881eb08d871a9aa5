// Benchmark, not a test: time from process start to the page's first rendered frame (first
// contentful paint), for the program and for its anchor, WebKitGTK's MiniBrowser started on the
// same built page; with the resident memory of each then, the page load to first paint, and the
// size of the page's scripts. Runs alternate between the two; figures are medians of runs.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1400x1000x24" node bench-startup.mjs [runs]
//
// The program serves its page from its own URI scheme (Brotli-compressed assets built into the
// binary) and runs it with its shell; MiniBrowser gets the same files from a loopback HTTP
// server, where the page finds no shell and takes its browser path. The server adds one inline
// script at the end of index.html that writes the paint time to the console, which MiniBrowser
// prints; the program's page is read through WebKitWebDriver instead.
import { relative } from 'node:path';
import { pageFolderOf, scriptSizes } from './bench/builtPage.mjs';
import { median, ms, ratio } from './bench/figures.mjs';
import { eventually, programBinary, startProgram } from './harness.mjs';
import { launchMiniBrowser } from './bench/miniBrowser.mjs';
import { endRun } from './bench/programRun.mjs';
import { childrenResidentKiB, findProcess, processStartMs, residentKiB } from './bench/processInfo.mjs';
import { serveFolders } from './bench/staticServer.mjs';

const runs = Number(process.argv[2] ?? 7);

const paintProbe = `<script>new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) {
    if (entry.name === 'first-contentful-paint') console.log('bench-first-paint ' + (performance.timeOrigin + entry.startTime) + ' ' + entry.startTime);
  }
}).observe({ type: 'paint', buffered: true });</script>`;

const page = await pageFolderOf(programBinary);
const server = await serveFolders([['/', page]], {
  rewrite: (path, html) => (path.endsWith('/index.html') ? html.replace('</body>', `${paintProbe}</body>`) : html),
});

async function ours() {
  const program = await startProgram();
  try {
    const pid = await findProcess(programBinary, `TESSARO_E2E_STATE=${program.state}`);
    const started = await processStartMs(pid);
    const [painted, loadToPaint] = await program.driver.wait(async () => program.driver.executeScript(`
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return paint ? [performance.timeOrigin + paint.startTime, paint.startTime] : null;`), 20000, 'the first paint');
    return {
      startToPaint: painted - started,
      loadToPaint,
      residentKiB: await residentKiB(pid),
      webKiB: await childrenResidentKiB(pid),
    };
  } finally {
    await endRun(program);
  }
}

async function anchor() {
  const browser = await launchMiniBrowser(`${server.base}/index.html`);
  try {
    const started = await processStartMs(browser.pid);
    const [painted, loadToPaint] = await eventually(() => {
      const found = browser.lines().map((text) => /CONSOLE LOG bench-first-paint (\S+) (\S+)/.exec(text)).find(Boolean);
      return found ? [Number(found[1]), Number(found[2])] : null;
    }, 'the first paint in MiniBrowser', 20000);
    return {
      startToPaint: painted - started,
      loadToPaint,
      residentKiB: await residentKiB(browser.pid),
      webKiB: await childrenResidentKiB(browser.pid),
    };
  } finally {
    await browser.stop();
  }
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
  const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

  console.log(`start-up: ${runs} runs each, the program and MiniBrowser alternating; medians of runs`);
  console.log(`ours: ${relative(process.cwd(), programBinary) || programBinary}; anchor: MiniBrowser on ${relative(process.cwd(), page) || page} over loopback HTTP`);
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
}
