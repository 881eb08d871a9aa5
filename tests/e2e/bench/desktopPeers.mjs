// The desktop editors a teacher might pick instead, as Debian 12 ships them: what each needs
// installed and how it opens one note. A missing one is installed from Debian's archive when
// the benchmark runs as root (apt-get), or reported absent with the reason. `args(...notes)`
// opens the notes given, the one to show last; `manyNotes` says how the editor holds several
// ("tabs", "windows", or null when it takes one note a start).
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);

export const peers = [
  {
    name: 'gedit',
    packages: ['gedit'],
    binary: '/usr/bin/gedit',
    args: (...notes) => ['--standalone', ...notes],
    manyNotes: 'tabs',
  },
  {
    name: 'gnome-text-editor',
    packages: ['gnome-text-editor'],
    binary: '/usr/bin/gnome-text-editor',
    args: (...notes) => ['--standalone', ...notes],
    manyNotes: 'tabs',
  },
  // Its package does not pull in chardet, without which it stops at start.
  {
    name: 'apostrophe',
    packages: ['apostrophe', 'python3-chardet'],
    binary: '/usr/bin/apostrophe',
    args: (...notes) => notes,
    manyNotes: 'windows',
  },
  // Its preview engine refuses to start as root with its sandbox on.
  {
    name: 'ghostwriter',
    packages: ['ghostwriter'],
    binary: '/usr/bin/ghostwriter',
    args: (...notes) => notes.slice(-1),
    manyNotes: null,
    env: { QTWEBENGINE_DISABLE_SANDBOX: '1' },
  },
];

async function installed(name) {
  try {
    const { stdout } = await run('dpkg-query', ['-W', '-f=${Status}', name]);
    return stdout.trim() === 'install ok installed';
  } catch {
    return false;
  }
}

async function missingPackages(peer) {
  const missing = [];
  for (const name of peer.packages) if (!(await installed(name))) missing.push(name);
  return missing;
}

async function aptInstall(names) {
  const env = { ...process.env, DEBIAN_FRONTEND: 'noninteractive' };
  const install = () =>
    run('apt-get', ['install', '-y', '--no-install-recommends', ...names], { env, maxBuffer: 64 << 20 });
  try {
    await install();
  } catch {
    // A machine whose package lists are old or absent finds nothing until they are fetched.
    await run('apt-get', ['update'], { env, maxBuffer: 64 << 20 });
    await install();
  }
}

/**
 * Answers {present, absent}: the peers ready to run, and [{name, why}] for the others. With
 * `install`, as root, the missing packages are installed first, all in one apt-get call.
 */
export async function preparePeers({ install = true, only = null } = {}) {
  const wanted = peers.filter((peer) => !only || only.includes(peer.name));
  const lacking = new Map();
  for (const peer of wanted) lacking.set(peer.name, await missingPackages(peer));
  const toInstall = [...new Set([...lacking.values()].flat())];
  let installError = null;
  if (toInstall.length > 0 && install && process.getuid?.() === 0) {
    console.log(`installing from Debian's archive: ${toInstall.join(' ')}`);
    try {
      await aptInstall(toInstall);
    } catch (error) {
      installError = error.message.split('\n').filter(Boolean).at(-1);
    }
  }
  const present = [];
  const absent = [];
  for (const peer of wanted) {
    const still = await missingPackages(peer);
    if (still.length === 0) present.push(peer);
    else {
      const why = !install
        ? 'not installed (--no-install)'
        : process.getuid?.() !== 0
          ? 'not installed, and installing needs root'
          : `apt-get could not install ${still.join(', ')}${installError ? `: ${installError}` : ''}`;
      absent.push({ name: peer.name, why });
    }
  }
  return { present, absent };
}
