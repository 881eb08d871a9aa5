// The program's side of the at-rest benchmark. A user's home is prepared once by a driven run, as
// a user would do it (the notes folder chosen at the first-run question, the note opened in the
// sidebar, and for the signed-in case the sign-in dialog, until the mirror's first pass has put
// the notes in the cloud); every measured run then starts the program alone on that home, with no
// driver and no automation, as the desktop starts it, and the program restores the note itself.
import { execFile } from 'node:child_process';
import { writeFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { Key } from 'selenium-webdriver';
import { closeLikeUser, eventually, programBinary, startProgram } from '../harness.mjs';
import { chooseNotesFolder, rowOf, rowSelector } from './programRun.mjs';
import { startAlone } from './restRun.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const run = promisify(execFile);
const windowTitle = 'Corvela Tessaro';

/**
 * Prepares `home` with `notesFolder` as its notes folder and `shown` open; with `account`
 * ({email, password, standin, institutionId, notes}), signed in, once the cloud holds `notes`
 * files of that account. Answers the centre of each note's sidebar row by path, in the window's
 * coordinates, for the runs that open notes with real clicks.
 */
export async function prepareHome({ home, notesFolder, shown, paths, account }) {
  const program = await startProgram({ home });
  const { driver } = program;
  try {
    await chooseNotesFolder(program, notesFolder);
    await (await rowOf(driver, shown)).click();
    await driver.wait(
      async () =>
        driver.executeScript(
          'return document.querySelector(".tree-row.active")?.getAttribute("data-path") === arguments[0] && (document.querySelector(".cm-content")?.textContent.length ?? 0) > 0;',
          shown,
        ),
      30000,
      'the note to be shown',
    );
    if (account) {
      await (
        await driver.wait(
          async () => driver.executeScript('return document.querySelector(".topbar-login");'),
          15000,
          'the sign-in button',
        )
      ).click();
      const email = await driver.wait(
        async () => driver.executeScript('return document.querySelector(".login-modal input[type=email]");'),
        15000,
        'the sign-in dialog',
      );
      await email.sendKeys(account.email);
      await (
        await driver.findElement({ css: '.login-modal input[autocomplete="current-password"]' })
      ).sendKeys(account.password, Key.ENTER);
      await driver.wait(
        async () => driver.executeScript('return document.querySelector(".topbar-user") !== null;'),
        15000,
        'the account in the top bar',
      );
      await eventually(
        async () => {
          const files = (await account.standin.rows('rq_files')).filter(
            (row) => row.institution_id === account.institutionId,
          );
          return files.length >= account.notes;
        },
        'the mirror to put the notes in the cloud',
        120000,
      );
    }
    const rows = {};
    for (const path of paths) {
      rows[path] = await driver.executeScript(
        `
        const box = document.querySelector(arguments[0]).getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };`,
        rowSelector(path),
      );
    }
    // Closed as a user closes it, so that the web view writes its storage (the open note) out.
    await closeLikeUser(program);
    await program.exitCode(30000);
    return rows;
  } finally {
    await program.stop();
  }
}

// A page script (the test build's TESSARO_E2E_PAGE_SCRIPT) that prints "bench-active PATH" each
// time the editor shows another note, and with `once` stops watching after the first.
const activeProbe = (once) => `(() => {
  let last = null;
  const look = () => {
    const path = document.querySelector('.tree-row.active')?.getAttribute('data-path') ?? null;
    if (path === null || path === last || (document.querySelector('.cm-content')?.textContent.length ?? 0) === 0) return false;
    last = path;
    console.log('bench-active ' + path);
    return true;
  };
  const watch = () => {
    const observer = new MutationObserver(() => { if (look() && ${once}) observer.disconnect(); });
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['class'] });
  };
  if (document.body) watch(); else document.addEventListener('DOMContentLoaded', watch);
})();`;

/** The notes `running` has shown so far, in order, from the probe's lines. */
const shownNotes = (running) =>
  running
    .lines()
    .map((line) => /CONSOLE LOG bench-active (.*)$/.exec(line)?.[1])
    .filter(Boolean);

/**
 * Starts the program alone on a prepared `home` (see the top of this file) and waits until it
 * shows `shown` again. With `keepWatching`, the probe keeps reporting notes opened later.
 */
export async function startProgramAlone(home, shown, { cpus, keepWatching = false, scriptFolder }) {
  const script = join(scriptFolder, keepWatching ? 'probe-each.js' : 'probe-once.js');
  await writeFile(script, activeProbe(!keepWatching));
  const running = await startAlone(programBinary, [], { home, cpus, env: { TESSARO_E2E_PAGE_SCRIPT: script } });
  try {
    await eventually(
      () => {
        if (running.ended()) throw new Error(`the program ended:\n${running.lines().slice(-15).join('\n')}`);
        return shownNotes(running).includes(shown);
      },
      `the program to show ${shown} again`,
      60000,
    );
  } catch (error) {
    const printed = running
      .lines()
      .filter((line) => line.trim())
      .slice(-10)
      .join('\n');
    await running.stop();
    throw new Error(`${error.message}; it printed:\n${printed}`);
  }
  return running;
}

/**
 * Opens `paths` one after another in the running program with real clicks on their sidebar
 * rows at `rows`, each once the one before is shown.
 */
export async function openInTurn(running, paths, rows) {
  for (const path of paths) {
    const before = shownNotes(running).length;
    const { x, y } = rows[path];
    await run(join(here, '..', 'click-window.py'), [windowTitle, String(x), String(y), '--pid', String(running.pid)]);
    await eventually(
      () => shownNotes(running).length > before && shownNotes(running).at(-1) === path,
      `the program to show ${path}`,
      30000,
    );
  }
}
