// Runs the real program under WebKitWebDriver: each run gets its own driver, home folder and
// state folder, and the page is driven over the real bridge.
import { spawn, execFile } from 'node:child_process';
import { mkdtemp, readFile, mkdir, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { availableParallelism, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { deflateSync } from 'node:zlib';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..', '..');
// The test build (dialogs from a script, loopback deployment) unless another binary is named.
export const programBinary = process.env.TESSARO_BINARY ?? join(top, 'build-test', 'corvela-tessaro');
const run = promisify(execFile);

/** A port of the loopback interface that nothing listens on now. */
export async function freePort() {
  return new Promise((done, failed) => {
    const server = createServer();
    server.unref();
    server.on('error', failed);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

/** The variables that put a user's home and its XDG base folders at `home`. */
export function homeFolders(home) {
  return {
    HOME: home,
    XDG_DATA_HOME: join(home, '.local', 'share'),
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_CACHE_HOME: join(home, '.cache'),
  };
}

// The time limits of the waits are written for a machine of eight processors; on fewer (CI may
// give two) each limit grows in proportion. TESSARO_E2E_TIME_SCALE sets the factor instead.
const timeScale = Number(process.env.TESSARO_E2E_TIME_SCALE) || Math.max(1, 8 / availableParallelism());

/** A time limit of `ms` on a machine of eight processors, for this machine. */
export function scaledLimit(ms) {
  return ms * timeScale;
}

/**
 * Polls `check` until it answers something truthy and answers that; a check that throws counts
 * as not yet. Fails after `timeoutMs` (scaled to the machine) naming `what` and the last answer
 * or error.
 */
export async function eventually(check, what, timeoutMs = 10000) {
  const end = Date.now() + scaledLimit(timeoutMs);
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The program stops its carets' blink after the desktop's blink timeout without input, and
// WebDriver's clicks and keys reach the engine without passing through the toolkit, where the
// program sees input: a click made while the carets rest is left waiting (a real click wakes them
// first). The desktop setting that never stops the blink keeps the driven program out of that
// state; a home that already has toolkit settings keeps its own. The setting lasts as long as the
// driven program: the benchmarks start the program alone on a home prepared by a driven one, and
// measure it at rest. Answers what takes the setting away again.
async function keepCaretsBlinking(home) {
  const folder = join(home, '.config', 'gtk-3.0');
  const settings = join(folder, 'settings.ini');
  await mkdir(folder, { recursive: true });
  try {
    await writeFile(settings, '[Settings]\ngtk-cursor-blink-timeout=2147483647\n', { flag: 'wx' });
  } catch (error) {
    if (error.code !== 'EEXIST') throw error;
    return async () => {};
  }
  return () => rm(settings, { force: true });
}

/**
 * Starts the program with a fresh home folder (or `home`), answers its handles. `dialogs` is the
 * test build's dialog script: answers in order, e.g. [{dialog: 'open', answer: '/x/nota.md'}].
 */
export async function startProgram({ home, env: extraEnv = {}, dialogs = [] } = {}) {
  const state = await mkdtemp(join(tmpdir(), 'tessaro-e2e-'));
  const userHome = home ?? join(state, 'home');
  await mkdir(userHome, { recursive: true });
  const stopKeepingCaretsBlinking = await keepCaretsBlinking(userHome);
  const port = await freePort();
  const env = {
    ...process.env,
    ...homeFolders(userHome),
    TESSARO_BINARY: programBinary,
    TESSARO_E2E_STATE: state,
    TESSARO_SCRIPTED_DIALOGS: join(state, 'dialogs.json'),
    ...extraEnv,
  };
  await writeFile(join(state, 'dialogs.json'), JSON.stringify(dialogs));
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let driverErrors = '';
  driverProcess.stderr.on('data', (chunk) => {
    driverErrors += chunk;
  });
  const server = `http://127.0.0.1:${port}`;
  await eventually(
    async () => {
      try {
        return (await fetch(`${server}/status`)).ok;
      } catch {
        return false;
      }
    },
    'WebKitWebDriver',
    20000,
  );

  const capabilities = new Capabilities();
  capabilities.set('webkitgtk:browserOptions', { binary: join(here, 'launch-program.sh'), args: ['--automation'] });
  const driver = await WebDriver.createSession(new Executor(new HttpClient(server)), capabilities);
  await driver.manage().setTimeouts({ script: 15000 });

  return {
    driver,
    home: userHome,
    state,
    /** The driver's process id: the program runs as its grandchild, under launch-program.sh. */
    driverPid: driverProcess.pid,
    /** The program's exit code, once it has ended. */
    async exitCode(timeoutMs = 15000) {
      const text = await eventually(
        async () => {
          try {
            return await readFile(join(state, 'exit-code'), 'utf8');
          } catch {
            return undefined;
          }
        },
        'the program to end',
        timeoutMs,
      );
      return Number(text.trim());
    },
    /** What the program printed: the page's console lines among them. */
    async output() {
      try {
        return await readFile(join(state, 'output.log'), 'utf8');
      } catch {
        return '';
      }
    },
    driverErrors: () => driverErrors,
    /** The dialogs the program asked, in order: [{dialog, args}]. */
    async dialogsAsked() {
      try {
        const text = await readFile(join(state, 'dialogs.json.log'), 'utf8');
        return text
          .split('\n')
          .filter(Boolean)
          .map((line) => JSON.parse(line));
      } catch {
        return [];
      }
    },
    /** The program's process id. */
    async pid() {
      return Number(
        await eventually(async () => {
          try {
            return (await readFile(join(state, 'pid'), 'utf8')).trim() || undefined;
          } catch {
            return undefined;
          }
        }, 'the program to start'),
      );
    },
    /**
     * Ends the session and returns once the program is gone, so that no window of it outlives its
     * test; one that does not end by itself is killed.
     */
    async stop() {
      let pid = null;
      try {
        pid = Number((await readFile(join(state, 'pid'), 'utf8')).trim()) || null;
      } catch {
        /* never started */
      }
      try {
        await driver.quit();
      } catch {
        /* the program may be gone already */
      }
      driverProcess.kill();
      if (pid === null) return stopKeepingCaretsBlinking();
      const alive = () => {
        try {
          process.kill(pid, 0);
          return true;
        } catch {
          return false;
        }
      };
      try {
        await eventually(() => !alive(), 'the program to end after its session', 30000);
      } catch {
        if (alive()) process.kill(pid, 'SIGKILL');
      }
      await stopKeepingCaretsBlinking();
    },
  };
}

/**
 * Answers the first-run folder question with "Ahora no", so that the page underneath takes
 * pointer and keys; a test that chooses the folder itself does not call this.
 */
export async function skipFolderQuestion(driver) {
  const later = await driver.wait(
    async () =>
      driver.executeScript(
        'return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Ahora no") ?? null',
      ),
    15000,
    'the first-run folder question',
  );
  await later.click();
  await driver.wait(
    async () =>
      driver.executeScript(
        'return ![...document.querySelectorAll("[role=dialog] button")].some((b) => b.textContent === "Ahora no")',
      ),
    5000,
    'the folder question to close',
  );
}

/** Sends a command through the page's bridge: {ok: true, value} or {ok: false, error}. */
export async function invoke(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__TESSARO_INTERNALS__.invoke(arguments[0], arguments[1])
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    cmd,
    args,
  );
}

/** Asks the program's window to close as its close button would. */
export async function closeLikeUser(program, title = 'Corvela Tessaro') {
  await run(join(here, 'close-window.py'), [title, String(await program.pid())]);
}

/**
 * Clicks at a point of the program's window, in the page's coordinates, with real X input: WebDriver's own
 * clicks do not carry the keys held meanwhile. `hold` names X keys, e.g. ['Shift_L'].
 */
export async function clickInWindow(program, x, y, { button = 1, hold = [], title = 'Corvela Tessaro' } = {}) {
  const held = hold.length > 0 ? ['--hold', ...hold] : [];
  const pid = String(await program.pid());
  await run(join(here, 'click-window.py'), [
    title,
    String(Math.round(x)),
    String(Math.round(y)),
    '--pid',
    pid,
    '--button',
    String(button),
    ...held,
  ]);
}

// The engine's own advice that a chunk fetched ahead came later than a few seconds after the
// load event: on a loaded machine a lazy view's chunks can, and the page did nothing wrong.
const latePreloadAdvice = /was preloaded using link preload but not used within a few seconds/;

/** The page's console lines that report errors or warnings. */
export function consoleProblems(output) {
  return output.split('\n').filter((line) => /^CONSOLE \S+ (ERROR|WARN)/.test(line) && !latePreloadAdvice.test(line));
}

/** A PNG of one colour, `width` × `height` pixels. */
export function solidPng(width, height) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc32 = (bytes) => {
    let crc = 0xffffffff;
    for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x5a)]);
  const pixels = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(pixels)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
