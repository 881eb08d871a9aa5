// Benchmark, not a test: time from the program's process start to the page's first rendered
// frame (first contentful paint), and the resident memory then, as medians of several runs.
// Run under Xvfb: xvfb-run -a node bench-startup.mjs [runs]
import { readdir, readFile } from 'node:fs/promises';
import { programBinary, startProgram } from './harness.mjs';

const runs = Number(process.argv[2] ?? 7);

async function programPid(state) {
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const argv = (await readFile(`/proc/${entry}/cmdline`, 'utf8')).split('\0');
      if (argv[0] !== programBinary) continue;
      const environ = await readFile(`/proc/${entry}/environ`, 'utf8');
      if (environ.split('\0').includes(`TESSARO_E2E_STATE=${state}`)) return Number(entry);
    } catch { /* the process ended meanwhile */ }
  }
  throw new Error('program process not found');
}

// Process start as epoch milliseconds, from its age in clock ticks (100 per second here).
async function processStartMs(pid) {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const startTicks = Number(fields[19]);
  const uptime = Number((await readFile('/proc/uptime', 'utf8')).split(' ')[0]);
  return Date.now() - (uptime - startTicks / 100) * 1000;
}

async function residentKiB(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

async function childrenResidentKiB(pid) {
  let total = 0;
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (parent === pid) total += await residentKiB(Number(entry));
    } catch { /* gone */ }
  }
  return total;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const startup = [], resident = [], webProcesses = [];
for (let i = 0; i < runs; i++) {
  const program = await startProgram();
  try {
    const pid = await programPid(program.state);
    const started = await processStartMs(pid);
    const painted = await program.driver.wait(async () => program.driver.executeScript(`
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      return paint ? performance.timeOrigin + paint.startTime : null;`), 10000);
    startup.push(painted - started);
    resident.push(await residentKiB(pid));
    webProcesses.push(await childrenResidentKiB(pid));
  } finally {
    await program.stop();
  }
}
console.log(`runs: ${runs}`);
console.log(`start to first frame: median ${median(startup).toFixed(0)} ms (all: ${startup.map((v) => v.toFixed(0)).join(', ')})`);
console.log(`resident memory of the program: median ${(median(resident) / 1024).toFixed(1)} MiB`);
console.log(`resident memory of its web processes: median ${(median(webProcesses) / 1024).toFixed(1)} MiB`);
