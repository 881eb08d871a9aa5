// What /proc tells about the load a program puts on the machine while it rests: its whole tree
// of processes (a web view's web and network processes, a preview's), the processor time they
// use, how often their threads wake, and the memory they hold (PSS, so that pages they share
// are counted once between them).
import { readdir, readFile } from 'node:fs/promises';

const clockTicksPerSecond = 100;

const statFields = async (path) => {
  const stat = await readFile(path, 'utf8');
  // The command name is in parentheses and may hold spaces; the fields after it are plain.
  return { name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')), fields: stat.slice(stat.lastIndexOf(')') + 2).split(' ') };
};

/** `pid` and every process below it, as they are now. */
export async function processTree(pid) {
  const parents = new Map();
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      parents.set(Number(entry), Number((await statFields(`/proc/${entry}/stat`)).fields[1]));
    } catch { /* gone meanwhile */ }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++) {
    for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  }
  return tree.filter((member) => parents.has(member));
}

const switchesOf = (status) => Number(/voluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]) +
  Number(/nonvoluntary_ctxt_switches:\s+(\d+)/.exec(status)[1]);

/**
 * The counters of every process of `pids` and of each of its threads now: processor time in
 * seconds (user and system, the threads that ended included) and context switches, which count
 * the times a thread went to sleep or was put aside, so every wake-up.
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
          threads.push({ tid: Number(tid), name: thread.name, switches: switchesOf(await readFile(`/proc/${pid}/task/${tid}/status`, 'utf8')) });
        } catch { /* ended meanwhile */ }
      }
      processes.push({ pid, name, cpuSeconds: (Number(fields[11]) + Number(fields[12])) / clockTicksPerSecond, threads });
    } catch { /* ended meanwhile */ }
  }
  return processes;
}

/**
 * The load between two readings of `loadCounters` over `seconds`: processor seconds, wake-ups a
 * second, and the busiest threads by wake-ups ({process, thread, perSecond}). A thread that
 * ended in between counts with what it did before the first reading only, which is nothing.
 */
export function loadBetween(before, after, seconds) {
  let cpuSeconds = 0;
  let switches = 0;
  const threads = [];
  for (const process of after) {
    const earlier = before.find((p) => p.pid === process.pid);
    cpuSeconds += process.cpuSeconds - (earlier?.cpuSeconds ?? 0);
    for (const thread of process.threads) {
      const count = thread.switches - (earlier?.threads.find((t) => t.tid === thread.tid)?.switches ?? 0);
      switches += count;
      threads.push({ process: process.name, thread: thread.name, perSecond: count / seconds });
    }
  }
  threads.sort((a, b) => b.perSecond - a.perSecond);
  return { cpuSeconds, wakeupsPerSecond: switches / seconds, corePercent: (cpuSeconds / seconds) * 100, busiest: threads };
}

/** The proportional set size of each of `pids` in KiB ({pid, name, kib}), from smaps_rollup. */
export async function proportionalKiB(pids) {
  const sizes = [];
  for (const pid of pids) {
    try {
      const rollup = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8');
      const { name } = await statFields(`/proc/${pid}/stat`);
      sizes.push({ pid, name, kib: Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]) });
    } catch { /* ended meanwhile */ }
  }
  return sizes;
}

// What a mapping of smaps holds, by its path.
function memoryKind(path) {
  if (path === '' || path.startsWith('[')) return 'anonymous';
  if (/\/lib(webkit|javascriptcore)[^/]*\.so/.test(path)) return 'engine libraries';
  if (/\.(ttf|otf|ttc|pfb|woff2?)$/i.test(path) || path.includes('/fonts/')) return 'fonts';
  if (/\.so(\.|$)/.test(path)) return 'other libraries';
  if (/\/(corvela-tessaro|gedit|gnome-text-editor|ghostwriter|python3[.\d]*)$/.test(path)) return 'program';
  return 'other files';
}

/** The PSS of `pid` in KiB by kind of mapping (anonymous, engine libraries, fonts...), from smaps. */
export async function proportionalParts(pid) {
  const parts = {};
  let kind = 'anonymous';
  try {
    for (const line of (await readFile(`/proc/${pid}/smaps`, 'utf8')).split('\n')) {
      const header = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
      if (header) kind = memoryKind(header[1].trim());
      else if (line.startsWith('Pss:')) parts[kind] = (parts[kind] ?? 0) + Number(/\d+/.exec(line)[0]);
    }
  } catch { /* ended meanwhile */ }
  return parts;
}
