// What /proc tells the benchmarks about a process: when it started, how much memory it and its
// children hold.
import { readdir, readFile } from 'node:fs/promises';

const statFields = async (pid) => {
  const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
};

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
    } catch {
      /* gone */
    }
  }
  return total;
}
