// The real program as one computer of a cloud account: its own home folder and notes folder,
// signed in through the page's sign-in dialog, with its mirror driven as a user drives it.
import { execFile } from 'node:child_process';
import { mkdir, readdir, readFile, stat, writeFile } from 'node:fs/promises';
import { join, relative } from 'node:path';
import { promisify } from 'node:util';
import { Key } from 'selenium-webdriver';
import { eventually, startProgram } from './harness.mjs';

const run = promisify(execFile);

/** Every note file below `folder` (hidden entries left out) by its path below it, with its text. */
export async function notesOnDisk(folder) {
  const notes = {};
  async function walk(at) {
    for (const entry of await readdir(at, { withFileTypes: true })) {
      if (entry.name.startsWith('.')) continue;
      const path = join(at, entry.name);
      if (entry.isDirectory()) await walk(path);
      else if (entry.isFile()) notes[relative(folder, path)] = await readFile(path, 'utf8');
    }
  }
  await walk(folder);
  return notes;
}

/** The text of one note, or undefined while it is missing. */
export const textOf = (path) => readFile(path, 'utf8').catch(() => undefined);
export const exists = (path) =>
  stat(path).then(
    () => true,
    () => false,
  );

// Every toast the page shows, in order, kept on the page for the test to read.
const toastRecorder = `
  if (!window.__toastsSeen) {
    window.__toastsSeen = [];
    const seen = new WeakSet();
    const look = () => {
      for (const toast of document.querySelectorAll('.toast')) {
        if (!seen.has(toast)) { seen.add(toast); window.__toastsSeen.push(toast.textContent); }
      }
    };
    new MutationObserver(look).observe(document.body, { childList: true, subtree: true });
    look();
  }`;

/**
 * Starts the program for `home` (a new one when not given) with `notes` as its notes folder, and
 * signs in to `account` ({email, password}) in the sign-in dialog. The first start of a home
 * answers the first-run question with that folder. `env` adds variables for the program.
 */
export async function startComputer({ home, notes, account, env = {} }) {
  const program = await startProgram({ ...(home ? { home } : {}), env });
  const folder = notes ?? join(program.home, 'Notas');
  await mkdir(folder, { recursive: true });
  await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: folder }]));
  const { driver } = program;
  await eventually(
    () => driver.executeScript('return document.querySelector("#root > .app") !== null'),
    'the frame',
    20000,
  );
  const choose = await driver.executeScript(
    'return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Elegir otra carpeta…") ?? null',
  );
  if (choose) {
    await choose.click();
    await eventually(
      () => driver.executeScript('return document.querySelector("[role=dialog]") === null'),
      'the folder question to close',
    );
  }
  await driver.executeScript(toastRecorder);
  const computer = {
    program,
    driver,
    notes: folder,
    /** The absolute path of a note below the notes folder. */
    at: (path) => join(folder, path),
    /** Signs in through the top bar's button and the sign-in dialog, unless a kept login already did. */
    async signIn() {
      const shown = await eventually(
        () =>
          driver.executeScript(
            'return document.querySelector(".topbar-user") ? "account" : document.querySelector(".topbar-login") ? "button" : null',
          ),
        'the sign-in button or the restored account',
        15000,
      );
      if (shown === 'account') return;
      await (await driver.findElement({ css: '.topbar-login' })).click();
      const email = await eventually(
        () => driver.executeScript('return document.querySelector(".login-modal input[type=email]")'),
        'the sign-in dialog',
      );
      await email.sendKeys(account.email);
      await (
        await driver.findElement({ css: '.login-modal input[autocomplete="current-password"]' })
      ).sendKeys(account.password, Key.ENTER);
      await eventually(
        () => driver.executeScript('return document.querySelector(".topbar-user") !== null'),
        'the account in the top bar',
        15000,
      );
    },
    /** Asks for a pass as the window's return to the front does. */
    syncNow: () => driver.executeScript("window.dispatchEvent(new CustomEvent('editor-focus-return'))"),
    /** Sets the page's network flag, as the system reports the network going away and coming back. */
    setOnline: (online) =>
      driver.executeScript(
        `Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => arguments[0] });
       window.dispatchEvent(new Event(arguments[0] ? 'online' : 'offline'));`,
        online,
      ),
    /** Every toast shown so far. */
    toasts: () => driver.executeScript('return window.__toastsSeen ?? []'),
    /** Asks for passes until `check` answers something truthy; answers that. */
    async until(check, what, timeoutMs = 20000) {
      let last = 0;
      return eventually(
        async () => {
          if (Date.now() - last > 1000) {
            last = Date.now();
            await computer.syncNow();
          }
          return check();
        },
        what,
        timeoutMs,
      );
    },
    /** The process id of the program itself (the driver starts a launcher, which starts it). */
    async pid() {
      const children = async (pid) =>
        (await run('pgrep', ['-P', String(pid)]).catch(() => ({ stdout: '' }))).stdout.split('\n').filter(Boolean);
      const [launcher] = await children(program.driverPid);
      const [binary] = launcher ? await children(launcher) : [];
      if (!binary) throw new Error('the program is not running');
      return Number(binary);
    },
    stop: () => program.stop(),
  };
  await computer.signIn();
  return computer;
}
