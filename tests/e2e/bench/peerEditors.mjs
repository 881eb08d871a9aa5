// The desktop editors a teacher would pick instead, from Debian's archive, as the at-rest
// benchmark starts them: each opens notes given on its command line in a window of its own.
// A missing one is installed with apt-get when the benchmark runs as root, else reported absent.
import { execFile } from 'node:child_process';
import { access, constants } from 'node:fs/promises';
import { delimiter, join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);
const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;

/**
 * The peers: `args(files)` opens the files (the note to show last), `manyNotes` says how the
 * editor holds twenty notes ("tabs", "windows", or null when it takes one note per start).
 */
export const peerEditors = [
  { name: 'gedit', binary: 'gedit', packages: ['gedit'], args: (files) => ['--standalone', ...files], manyNotes: 'tabs' },
  {
    name: 'gnome-text-editor', binary: 'gnome-text-editor', packages: ['gnome-text-editor'],
    args: (files) => ['--standalone', ...files], manyNotes: 'tabs',
  },
  // Its package does not pull in the encoding detector it imports at start.
  { name: 'apostrophe', binary: 'apostrophe', packages: ['apostrophe', 'python3-chardet'], args: (files) => files, manyNotes: 'windows' },
  {
    name: 'ghostwriter', binary: 'ghostwriter', packages: ['ghostwriter'], args: (files) => files.slice(-1), manyNotes: null,
    // Its preview is a Chromium engine, which refuses to start as root inside its sandbox.
    env: asRoot ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {},
  },
];

async function onPath(binary) {
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    try {
      await access(join(folder, binary), constants.X_OK);
      return join(folder, binary);
    } catch { /* not here */ }
  }
  return null;
}

async function packagesMissing(packages) {
  const missing = [];
  for (const name of packages) {
    try {
      const { stdout } = await run('dpkg-query', ['-W', '-f=${Status}', name]);
      if (!stdout.includes('install ok installed')) missing.push(name);
    } catch {
      missing.push(name);
    }
  }
  return missing;
}

/**
 * Each peer with its binary, installing what is missing when that is allowed: [{...peer, binary}]
 * for the present ones, and [{name, why}] for the absent.
 */
export async function findPeerEditors() {
  const present = [];
  const absent = [];
  for (const peer of peerEditors) {
    let missing = await packagesMissing(peer.packages);
    if (missing.length > 0 && asRoot) {
      try {
        await run('apt-get', ['install', '-y', '--no-install-recommends', ...missing], {
          env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' }, maxBuffer: 64 * 1024 * 1024,
        });
      } catch (error) {
        absent.push({ name: peer.name, why: `apt-get install ${missing.join(' ')} failed: ${String(error.stderr || error.message).trim().split('\n').at(-1)}` });
        continue;
      }
      missing = await packagesMissing(peer.packages);
    }
    const binary = await onPath(peer.binary);
    if (missing.length > 0 || !binary) {
      absent.push({ name: peer.name, why: missing.length > 0 ? `not installed (${missing.join(', ')}; run as root to install)` : `${peer.binary} not on PATH` });
      continue;
    }
    present.push({ ...peer, binary });
  }
  return { present, absent };
}
