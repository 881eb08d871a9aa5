// WebKitGTK's own MiniBrowser (shipped with libwebkit2gtk-4.1-0): the anchor the benchmarks
// measure the program against, in the same engine. Either driven through WebKitWebDriver like
// the program, or started alone on an address as a user would start it. The program paints in
// software; MiniBrowser paints the same way with `softwarePainting` in its environment.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdir, mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { eventually, freePort, homeFolders } from '../harness.mjs';
import { startPrinting } from './printingProcess.mjs';
import { removeScratch } from './scratchFolder.mjs';

function locate() {
  if (process.env.TESSARO_MINIBROWSER) return process.env.TESSARO_MINIBROWSER;
  try {
    const listed = execFileSync('dpkg', ['-L', 'libwebkit2gtk-4.1-0'], { encoding: 'utf8' })
      .split('\n')
      .find((path) => path.endsWith('/MiniBrowser'));
    if (listed) return listed;
  } catch {
    /* not a Debian system: try the usual place */
  }
  return '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
}

export const miniBrowserBinary = locate();

/** MiniBrowser's environment for painting in software, as the program paints, instead of composited layers. */
export const softwarePainting = { WEBKIT_DISABLE_COMPOSITING_MODE: '1' };

export function requireMiniBrowser() {
  if (!existsSync(miniBrowserBinary)) {
    throw new Error(`MiniBrowser not found at ${miniBrowserBinary} (libwebkit2gtk-4.1-0; or set TESSARO_MINIBROWSER)`);
  }
}

/** A fresh home folder, as the harness gives the program: {state, env}; remove `state` after. */
async function freshEnvironment() {
  const state = await mkdtemp(join(tmpdir(), 'tessaro-bench-mb-'));
  const home = join(state, 'home');
  await mkdir(home, { recursive: true });
  return { state, env: { ...process.env, ...homeFolders(home) } };
}

/**
 * MiniBrowser in automation mode under its own WebKitWebDriver, with `extraEnv` added to its
 * environment: answers {driver, stop()}.
 */
export async function startDrivenMiniBrowser(extraEnv = {}) {
  requireMiniBrowser();
  const fresh = await freshEnvironment();
  const { state } = fresh;
  const env = { ...fresh.env, ...extraEnv };
  const port = await freePort();
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'ignore'] });
  const server = `http://127.0.0.1:${port}`;
  try {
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
    capabilities.set('webkitgtk:browserOptions', { binary: miniBrowserBinary, args: ['--automation'] });
    const driver = await WebDriver.createSession(new Executor(new HttpClient(server)), capabilities);
    return {
      driver,
      async stop() {
        try {
          await driver.quit();
        } catch {
          /* gone already */
        }
        driverProcess.kill();
        await removeScratch(state);
      },
    };
  } catch (error) {
    driverProcess.kill();
    await removeScratch(state);
    throw error;
  }
}

/**
 * MiniBrowser started alone on `url`, with the page's console written to its error output and
 * `extraEnv` added to its environment: answers {pid, lines(), stop()}, `lines()` being what it
 * printed so far.
 */
export async function launchMiniBrowser(url, extraEnv = {}) {
  requireMiniBrowser();
  const { state, env } = await freshEnvironment();
  return startPrinting(
    miniBrowserBinary,
    ['--enable-write-console-messages-to-stdout=true', url],
    { ...env, ...extraEnv },
    state,
  );
}
