// What /proc tells the benchmarks about a process: which one it is, when it started, how much
// memory it and its children hold.
import { readdir, readFile } from 'node:fs/promises';

const statFields = async (pid) => {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
};

/** The process running `binary` whose environment holds `marker` ("NAME=value"). */
export async function findProcess(binary, marker) {
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const argv = (await readFile(`/proc/${entry}/cmdline`, 'utf8')).split('\0');
      if (argv[0] !== binary) continue;
      const environ = await readFile(`/proc/${entry}/environ`, 'utf8');
      if (environ.split('\0').includes(marker)) return Number(entry);
    } catch { /* the process ended meanwhile */ }
  }
  throw new Error(`no process of ${binary} with ${marker}`);
}

/** Process start as epoch milliseconds, from its age in clock ticks (100 per second here). */
export async function processStartMs(pid) {
  const startTicks = Number((await statFields(pid))[19]);
  const uptime = Number((await readFile('/proc/uptime', 'utf8')).split(' ')[0]);
  return Date.now() - (uptime - startTicks / 100) * 1000;
}

export async function residentKiB(pid) {
  const status = await readFile(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

/** The resident memory of the direct children of `pid` (a web view's web and network processes). */
export async function childrenResidentKiB(pid) {
  let total = 0;
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (Number((await statFields(entry))[1]) === pid) total += await residentKiB(Number(entry));
    } catch { /* gone */ }
  }
  return total;
}
