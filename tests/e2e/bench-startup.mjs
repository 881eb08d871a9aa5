// Benchmark, not a test: time from process start to the note's text drawn, for the program
// started on a notes folder of 2,000 notes with the 10,000-line note restored, and for its anchor,
// WebKitGTK's MiniBrowser started on the bare editor page opening the same note; with the first
// rendered frame (first contentful paint) of each, the resident memory of each then, and the
// size of the program's page scripts. Runs alternate between the two; figures are medians of runs.
// Run under Xvfb: xvfb-run -a -s "-screen 0 1400x1000x24" node bench-startup.mjs [runs]
//
// Both start alone, as a person starts them, and both run the same probe, which writes to the
// console the end of the first frame drawn once the editor holds the note's text, the paint time
// and the size of the page's view:
// - the program serves its page from its own URI scheme (Brotli-compressed assets built into the
//   binary) and runs it with its shell; its home is the one a driven run left with the folder
//   chosen and the note open (bench/restoredNote.mjs), and the test build adds the probe as a
//   page script and prints the console;
// - MiniBrowser gets the bare page and the note from a loopback HTTP server, which adds the probe
//   at the end of index.html. Its view is sized to the program's (a GTK module,
//   anchor/viewSize.c): painting the first frames is a large part of the start and grows with
//   the area, and MiniBrowser's own view is smaller than the program's window. It paints in
//   software, as the program does.
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, relative } from 'node:path';
import { buildAnchorPage } from './bench/anchorPage.mjs';
import { buildViewSizeModule } from './bench/anchorViewSize.mjs';
import { pageFolderOf, scriptSizes } from './bench/builtPage.mjs';
import { median, ms, ratio } from './bench/figures.mjs';
import { eventually, programBinary } from './harness.mjs';
import { launchMiniBrowser, softwarePainting } from './bench/miniBrowser.mjs';
import { launchProgramAlone } from './bench/programAlone.mjs';
import { childrenResidentKiB, processStartMs, residentKiB } from './bench/processInfo.mjs';
import { noteName, notesHome, programState } from './bench/restoredNote.mjs';
import { removeScratch } from './bench/scratchFolder.mjs';
import { serveFolders } from './bench/staticServer.mjs';

const runs = Number(process.argv[2] ?? 7);

const scratch = await mkdtemp(join(tmpdir(), 'tessaro-bench-startup-'));
const notes = await notesHome(scratch, 2000);
// A line of the note's first screen, as the editor shows it (a heading's marks may be drawn apart).
const shownLine = notes.noteText.split('\n')[2].slice(0, 40);

const probe = `(() => {
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name === 'first-contentful-paint') {
        console.log('bench-first-paint ' + (performance.timeOrigin + entry.startTime) + ' ' + entry.startTime + ' ' + innerWidth + 'x' + innerHeight);
      }
    }
  }).observe({ type: 'paint', buffered: true });
  const channel = new MessageChannel();
  channel.port1.onmessage = () => console.log('bench-note-drawn ' + (performance.timeOrigin + performance.now()));
  const check = () => {
    if (!document.querySelector('.cm-content')?.textContent.includes(${JSON.stringify(shownLine)})) return;
    watch.disconnect();
    requestAnimationFrame(() => channel.port2.postMessage(0));
  };
  const watch = new MutationObserver(check);
  watch.observe(document, { childList: true, subtree: true, characterData: true });
})();`;

const page = await pageFolderOf(programBinary);
const server = await serveFolders(
  [
    ['/notes/', notes.folder],
    ['/', await buildAnchorPage()],
  ],
  {
    rewrite: (path, html) =>
      path.endsWith('/index.html') ? html.replace('</body>', `<script>${probe}</script></body>`) : html,
  },
);
const sizedTo = buildViewSizeModule(scratch);
let programView = null;
let programBox = null;
let state = null;

// One start of `launched`: the paint line it prints, with its memory then.
async function measure(launched, who) {
  try {
    const started = await processStartMs(launched.pid);
    const line = (pattern) =>
      launched
        .lines()
        .map((text) => pattern.exec(text))
        .find(Boolean);
    const drawn = await eventually(() => line(/CONSOLE LOG bench-note-drawn (\S+)/), `the note drawn in ${who}`, 60000);
    const [, painted, loadToPaint, view] = await eventually(
      () => line(/CONSOLE LOG bench-first-paint (\S+) (\S+) (\S+)/),
      `the first paint in ${who}`,
      20000,
    );
    return {
      startToNote: Number(drawn[1]) - started,
      startToPaint: Number(painted) - started,
      loadToPaint: Number(loadToPaint),
      view,
      residentKiB: await residentKiB(launched.pid),
      webKiB: await childrenResidentKiB(launched.pid),
    };
  } finally {
    await launched.stop();
  }
}

async function ours() {
  await state.restore();
  const run = await measure(await launchProgramAlone(probe, { home: notes.home }), 'the program');
  programView ??= run.view;
  return run;
}

async function anchor() {
  const address = `${server.base}/index.html?${new URLSearchParams({
    open: noteName,
    width: String(programBox[0]),
    height: String(programBox[1]),
  })}`;
  return measure(await launchMiniBrowser(address, { ...sizedTo(programView), ...softwarePainting }), 'MiniBrowser');
}

try {
  state = await programState(notes, join(scratch, 'program-home'));
  programBox = state.box;
  const results = { ours: [], anchor: [] };
  for (let i = 0; i < runs; i++) {
    results.ours.push(await ours());
    results.anchor.push(await anchor());
  }
  const of = (who, key) => results[who].map((run) => run[key]);
  const figure = (key) => [median(of('ours', key)), median(of('anchor', key))];
  const all = (who, key) =>
    of(who, key)
      .map((value) => value.toFixed(0))
      .join(', ');
  const views = (who) => [...new Set(of(who, 'view'))].join(', ');
  const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

  console.log(
    `start-up: ${runs} runs each, the program and MiniBrowser alternating, both started alone; medians of runs`,
  );
  console.log(
    `ours: ${relative(process.cwd(), programBinary) || programBinary} on a folder of 2,000 notes with ${noteName} ` +
      `(10,000 lines) restored; anchor: MiniBrowser on the bare editor page opening the same note over loopback HTTP, ` +
      `editor box ${programBox.join('x')} as ours; both paint in software (ours: hardware acceleration policy never; ` +
      `MiniBrowser: ${Object.entries(softwarePainting)
        .map(([k, v]) => `${k}=${v}`)
        .join(' ')})`,
  );
  console.log(`page views: ours ${views('ours')}; MiniBrowser ${views('anchor')} (sized to ours)`);
  const [oursNote, anchorNote] = figure('startToNote');
  console.log(
    `process start to the note's text drawn: ours ${ms(oursNote)}, MiniBrowser ${ms(anchorNote)}, ratio ${ratio(oursNote, anchorNote)}` +
      ` (runs: ours ${all('ours', 'startToNote')}; MiniBrowser ${all('anchor', 'startToNote')})`,
  );
  const [oursStart, anchorStart] = figure('startToPaint');
  console.log(
    `process start to first paint: ours ${ms(oursStart)}, MiniBrowser ${ms(anchorStart)}, ratio ${ratio(oursStart, anchorStart)}` +
      ` (runs: ours ${all('ours', 'startToPaint')}; MiniBrowser ${all('anchor', 'startToPaint')})`,
  );
  const [oursLoad, anchorLoad] = figure('loadToPaint');
  console.log(
    `page load to first paint: ours ${ms(oursLoad)}, MiniBrowser ${ms(anchorLoad)}` +
      ` (runs: ours ${all('ours', 'loadToPaint')}; MiniBrowser ${all('anchor', 'loadToPaint')})`,
  );
  const [oursResident, anchorResident] = figure('residentKiB');
  console.log(
    `resident memory of the program once the note is drawn: median ${mib(oursResident)} (MiniBrowser: ${mib(anchorResident)})`,
  );
  const [oursWeb, anchorWeb] = figure('webKiB');
  console.log(`resident memory of its web processes: median ${mib(oursWeb)} (MiniBrowser's: ${mib(anchorWeb)})`);
  const sizes = await scriptSizes(page);
  const kb = (bytes) => `${(bytes / 1000).toFixed(1)} kB`;
  console.log(
    `page scripts: main chunk ${sizes.main.name} ${kb(sizes.main.bytes)} (gzip ${kb(sizes.main.gzipBytes)}); ` +
      `all ${sizes.all.count} scripts ${kb(sizes.all.bytes)} (gzip ${kb(sizes.all.gzipBytes)})`,
  );
} finally {
  await server.close();
  await removeScratch(scratch);
}
