import assert from 'node:assert/strict';
import { createHash, createPrivateKey, sign } from 'node:crypto';
import { copyFile, mkdir, mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { deployment } from './cloud.mjs';
import { closeLikeUser, consoleProblems, invoke, programBinary, scaledLimit, startProgram } from './harness.mjs';

// What the page shows: whether the frame is mounted, and the update card's heading.
async function pageState(driver) {
  return driver.executeScript(`return {
    frame: document.querySelector('#root > .app > .editor-host') !== null,
    card: document.querySelector('.editor-update-overlay h2')?.textContent ?? null,
  };`);
}

async function waitForFrame(driver, timeoutMs = 10000) {
  const end = Date.now() + scaledLimit(timeoutMs);
  for (;;) {
    const state = await pageState(driver);
    if (state.frame && state.card === null) return state;
    if (Date.now() > end) throw new Error(`the frame did not mount: ${JSON.stringify(state)}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

describe('the frame of the main window without an update', () => {
  let program;
  before(async () => {
    program = await startProgram();
  });
  after(async () => {
    await program?.stop();
  });

  // The check's own limit of 5,000 ms is the page's test (with its clock in hand); here the
  // frame only has to mount, however busy the machine.
  test('the update check finds nothing and the frame mounts', async () => {
    const { driver } = program;
    await waitForFrame(driver, 30000);
    // The test build's download site is a loopback address nobody listens on.
    const check = await invoke(driver, 'plugin:updater|check', { timeout: 5000 });
    assert.ok(check.ok === false || check.value === null, `the check answered ${JSON.stringify(check)}`);
    assert.deepEqual(consoleProblems(await program.output()), []);
  });

  test('a dirty note kept in the snapshot is saved when the frame mounts again', async () => {
    const { driver, home } = program;
    const notes = join(home, 'Notas');
    await mkdir(notes, { recursive: true });
    const note = join(notes, 'plan.md');
    // Planted after the frame's own unload handler has kept the snapshot of this page.
    await driver.executeScript(
      `const snapshot = JSON.stringify({
      vaultPath: arguments[0], sidebarOpen: true, activeTabId: 't1',
      tabs: [{ id: 't1', path: arguments[1], title: 'plan.md', content: 'sin guardar', dirty: true }],
    });
    window.addEventListener('beforeunload', () => localStorage.setItem('corvela_editor_tabs', snapshot));`,
      notes,
      note,
    );
    await driver.navigate().refresh();
    await waitForFrame(driver);
    const end = Date.now() + scaledLimit(5000);
    let text;
    while (Date.now() < end) {
      text = await readFile(note, 'utf8').catch(() => undefined);
      if (text !== undefined) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal(text, 'sin guardar');
  });

  test('closing the window goes through the frame, which destroys it after saving: the program ends', async () => {
    const { driver } = program;
    // With a close-requested listener in place, only the page's own destroy closes the window.
    const closing = await driver.executeScript(
      "return window.__TESSARO_INTERNALS__.__hasListeners('tessaro://close-requested')",
    );
    assert.equal(closing, true);
    await closeLikeUser(program);
    assert.equal(await program.exitCode(), 0);
    assert.deepEqual(consoleProblems(await program.output()), []);
  });
});

// The test build's download site (its deployment's) and its signing key.
const downloadSitePort = Number(new URL(deployment.downloadSiteUrl).port);
const testKey = JSON.parse(await readFile(new URL('../fixtures/updater-test-key.json', import.meta.url), 'utf8'));

/** A minisign signature of `bytes` ("ED": over their BLAKE2b-512 hash), base64 as a manifest carries it. */
function minisignSignature(bytes) {
  const url64 = (text) => Buffer.from(text, 'base64').toString('base64url');
  const key = createPrivateKey({
    key: { kty: 'OKP', crv: 'Ed25519', d: url64(testKey.seed), x: url64(testKey.publicKey) },
    format: 'jwk',
  });
  const signature = sign(null, createHash('blake2b512').update(bytes).digest(), key);
  const line = Buffer.concat([Buffer.from('ED'), Buffer.from(testKey.keyIdBytes, 'hex'), signature]);
  const trusted = 'timestamp:1767225600\tfile:corvela-tessaro';
  const global = sign(null, Buffer.concat([signature, Buffer.from(trusted)]), key);
  const file =
    `untrusted comment: signature from minisign secret key\n${line.toString('base64')}\n` +
    `trusted comment: ${trusted}\n${global.toString('base64')}\n`;
  return Buffer.from(file).toString('base64');
}

/**
 * The download site with a signed newer release. The release's bytes are sent in two halves;
 * the second waits for `release()`, so a test can look at the page while the download runs.
 */
async function startDownloadSite(programBytes) {
  let release;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  const base = `http://127.0.0.1:${downloadSitePort}`;
  const manifest = JSON.stringify({
    version: '99.0.0',
    platforms: {
      'linux-x86_64': { signature: minisignSignature(programBytes), url: `${base}/downloads/linux/corvela-tessaro` },
    },
  });
  const server = createServer(async (request, response) => {
    if (request.url === '/downloads/updater/latest.json') {
      response.writeHead(200, { 'content-type': 'application/json' }).end(manifest);
    } else if (request.url === '/downloads/linux/corvela-tessaro') {
      const half = Math.floor(programBytes.length / 2);
      response.writeHead(200, { 'content-length': programBytes.length });
      response.write(programBytes.subarray(0, half));
      await released;
      response.end(programBytes.subarray(half));
    } else {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(downloadSitePort, '127.0.0.1', resolve);
  });
  return {
    release,
    stop: () =>
      new Promise((resolve) => {
        release();
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}

describe('a signed newer version at start, with no other window open', () => {
  // The release stands in for the new program: started in place of the old one, it notes its
  // arguments and ends.
  const newProgram = Buffer.from(
    ['#!/bin/sh', 'printf "%s\\n" "$@" > "$TESSARO_E2E_STATE/new-version-ran"', ''].join('\n'),
  );
  let site;
  let program;
  let copies;
  let installed;
  before(async () => {
    site = await startDownloadSite(newProgram);
    // The installation replaces the running program's file: give it a copy of its own.
    copies = await mkdtemp(join(tmpdir(), 'tessaro-e2e-update-'));
    installed = join(copies, 'corvela-tessaro');
    await copyFile(programBinary, installed);
    program = await startProgram({ env: { TESSARO_BINARY: installed } });
  });
  after(async () => {
    await program?.stop();
    await site?.stop();
    await rm(copies, { recursive: true, force: true });
  });

  test('is installed at once with its progress shown, and the new version starts in place of the old', async () => {
    const { driver } = program;
    // The site holds the second half back: the card shows the first half's progress.
    const progress = await driver.wait(
      async () =>
        driver.executeScript(`
      const caption = document.querySelector('.editor-update-progress-caption')?.textContent;
      return caption === 'Descargando… 50%' && {
        heading: document.querySelector('.editor-update-overlay h2').textContent,
        version: document.querySelector('.editor-update-version').textContent,
        frame: document.querySelector('.app') !== null,
      };`),
      10000,
    );
    assert.deepEqual(progress, {
      heading: 'Nueva versión de Corvela Tessaro',
      version: 'Versión 99.0.0',
      frame: false,
    });

    site.release();
    assert.equal(await program.exitCode(), 0);
    assert.deepEqual(await readFile(installed), newProgram);
    const ran = await readFile(join(program.state, 'new-version-ran'), 'utf8');
    assert.match(ran, /--automation/);
  });
});
