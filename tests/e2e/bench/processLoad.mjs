// What /proc tells about the load a program puts on the machine while it rests: its whole tree
// of processes (a web view's web and network processes, a preview's), the processor time they
// use, how often their threads wake, and the memory they hold (PSS, so that pages they share
// are counted once between them).
import { readdir, readFile } from 'node:fs/promises';

const clockTicksPerSecond = 100;

const statFields = async (path) => {
  const stat = await readFile(path, 'utf8');
  // The command name is in parentheses and may hold spaces; the fields after it are plain.
  return {
    name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
    fields: stat.slice(stat.lastIndexOf(')') + 2).split(' '),
  };
};

/** `pid` and every process below it, as they are now. */
export async function processTree(pid) {
  const parents = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), Number((await statFields(`/proc/${entry}/stat`)).fields[1]));
    } catch {
      /* gone meanwhile */
    }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) {
    for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  }
  return tree.filter((member) => parents.has(member));
}

const switchCount = (status, kind) => Number(new RegExp(`^${kind}_ctxt_switches:\\s+(\\d+)`, 'm').exec(status)[1]);

/**
 * The counters of every process of `pids` and of each of its threads now: processor time in
 * seconds (user and system, the threads that ended included) and context switches, which count
 * the times a thread went to sleep (voluntary) or was put aside for another (involuntary, which
 * a busy machine makes more of), so every wake-up.
 */
export async function loadCounters(pids) {
  const processes = [];
  for (const pid of pids) {
    try {
      const { name, fields } = await statFields(`/proc/${pid}/stat`);
      const threads = [];
      for (const tid of await readdir(`/proc/${pid}/task`)) {
        try {
          const thread = await statFields(`/proc/${pid}/task/${tid}/stat`);
          const status = await readFile(`/proc/${pid}/task/${tid}/status`, 'utf8');
          const involuntary = switchCount(status, 'nonvoluntary');
          threads.push({
            tid: Number(tid),
            name: thread.name,
            switches: switchCount(status, 'voluntary') + involuntary,
            involuntary,
          });
        } catch {
          /* ended meanwhile */
        }
      }
      processes.push({
        pid,
        name,
        cpuSeconds: (Number(fields[11]) + Number(fields[12])) / clockTicksPerSecond,
        threads,
      });
    } catch {
      /* ended meanwhile */
    }
  }
  return processes;
}

/**
 * The load between two readings of `loadCounters` over `seconds`: processor seconds, wake-ups a
 * second (and how many of them were involuntary), and the busiest threads by wake-ups
 * ({process, thread, perSecond}). A thread that ended in between counts with what it did before
 * the first reading only, which is nothing.
 */
export function loadBetween(before, after, seconds) {
  let cpuSeconds = 0;
  let switches = 0;
  let involuntary = 0;
  const threads = [];
  for (const process of after) {
    const earlier = before.find((p) => p.pid === process.pid);
    cpuSeconds += process.cpuSeconds - (earlier?.cpuSeconds ?? 0);
    for (const thread of process.threads) {
      const before = earlier?.threads.find((t) => t.tid === thread.tid);
      const count = thread.switches - (before?.switches ?? 0);
      switches += count;
      involuntary += thread.involuntary - (before?.involuntary ?? 0);
      threads.push({ process: process.name, thread: thread.name, perSecond: count / seconds });
    }
  }
  threads.sort((a, b) => b.perSecond - a.perSecond);
  return {
    cpuSeconds,
    wakeupsPerSecond: switches / seconds,
    involuntaryPerSecond: involuntary / seconds,
    corePercent: (cpuSeconds / seconds) * 100,
    busiest: threads,
  };
}

/**
 * The proportional set size of each of `pids` in KiB ({pid, name, kib, anonymousKib}), from
 * smaps_rollup: the anonymous part is the process's own; the rest, pages of files such as
 * libraries, is shared out among every process on the machine that maps them.
 */
export async function proportionalKiB(pids) {
  const sizes = [];
  for (const pid of pids) {
    try {
      const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
      const { name } = await statFields(`/proc/${pid}/stat`);
      const field = (key) => Number(new RegExp(`^${key}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0);
      sizes.push({ pid, name, kib: field('Pss'), anonymousKib: field('Pss_Anon') });
    } catch {
      /* ended meanwhile */
    }
  }
  return sizes;
}

/**
 * The memory `pids` would hold between them if nothing else on the machine mapped their pages,
 * in KiB: each process's private pages, and the pages it shares counted once for the tree, by
 * the file and offset they map (the largest resident count among the processes mapping them).
 * PSS shares a library's pages out among every process on the machine that maps it, so the
 * same program shows less while other programs built on the same libraries run beside it (other
 * web views, say) and more on a machine of its own; this figure stays the same either way.
 */
export async function aloneKiB(pids) {
  let own = 0;
  const shared = new Map();
  for (const pid of pids) {
    let smaps;
    try {
      smaps = await readFile(`/proc/${pid}/smaps`, 'utf8');
    } catch {
      continue; // ended meanwhile
    }
    let key = null;
    for (const line of smaps.split('\n')) {
      const mapping = /^[0-9a-f]+-[0-9a-f]+ \S+ ([0-9a-f]+) \S+ (\d+)\s*(.*)$/.exec(line);
      if (mapping) {
        // An inode of 0 is anonymous memory, shared only with the process's own children.
        key = mapping[2] === '0' ? `${pid}:${line.split(' ')[0]}` : `${mapping[3]}@${mapping[1]}`;
        continue;
      }
      const field = /^(Private_Clean|Private_Dirty|Shared_Clean|Shared_Dirty):\s+(\d+) kB/.exec(line);
      if (!field) continue;
      if (field[1].startsWith('Private')) own += Number(field[2]);
      else shared.set(`${pid} ${key}`, (shared.get(`${pid} ${key}`) ?? 0) + Number(field[2]));
    }
  }
  const once = new Map();
  for (const [pidKey, kib] of shared) {
    const key = pidKey.slice(pidKey.indexOf(' ') + 1);
    once.set(key, Math.max(once.get(key) ?? 0, kib));
  }
  return own + [...once.values()].reduce((sum, kib) => sum + kib, 0);
}
