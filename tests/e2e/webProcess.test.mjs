// The web process of the real program's window is killed: the window loads its page again with
// the notes of the tabs snapshot, says so once, and the mirror goes on; a page whose process
// keeps ending gets a plain message instead of being loaded for ever.
//
// WebKitWebDriver ends its session when the page it drives crashes ("session deleted because of
// page crash or hang"), so after the kill the page is watched through a test page script that
// runs in every load of the window and prints what the page shows; the program's own standard
// output carries those lines.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { otherComputer, useCloud } from './cloud.mjs';
import { startComputer, textOf } from './cloudProgram.mjs';
import { closeLikeUser, eventually, startProgram } from './harness.mjs';

const run = promisify(execFile);
const reloadNotice =
  'La ventana tuvo un error y se volvió a cargar. Se recuperaron tus notas abiertas; revisá lo último que escribiste.';
const gaveUpMessage =
  'Esta ventana dejó de funcionar varias veces seguidas. Tus notas siguen en esta computadora; cerrá y abrí la app para volver a intentar.';

// Each load of the window prints, whenever it changes, what it shows: whether the page's frame
// is up, the editor's text, every toast since the load (a toast replaced at once included) and,
// without the page, the document's text. A load is told apart by a number of its own.
const pageReporter = `
  (() => {
    const load = Math.random().toString(36).slice(2);
    const toasts = [];
    const seen = new WeakSet();
    let last = '';
    const report = () => {
      for (const toast of document.querySelectorAll('.toast')) {
        if (!seen.has(toast)) { seen.add(toast); toasts.push(toast.textContent); }
      }
      const frame = document.querySelector('#root > .app') !== null;
      const editor = document.querySelector('.cm-content')?.innerText ?? null;
      const text = document.querySelector('#root') ? null : (document.body?.innerText ?? '').trim();
      const line = JSON.stringify({ load, frame, editor, toasts, text });
      if (line !== last) { last = line; console.log('e2e-page ' + line); }
    };
    document.addEventListener('DOMContentLoaded', () => {
      new MutationObserver(report).observe(document.body, { childList: true, subtree: true, characterData: true });
      report();
    });
  })();`;

/** Every report of the window's loads, in order, from the program's output. */
async function pageReports(program) {
  return (await program.output())
    .split('\n')
    .map((line) => /CONSOLE LOG e2e-page (.*)$/.exec(line)?.[1])
    .filter(Boolean)
    .map((json) => JSON.parse(json));
}

/** The program's web processes (WebKit names them "WebKitWebProcess", cut to 15 characters). */
async function webProcesses(programPid) {
  const { stdout } = await run('pgrep', ['-P', String(programPid), '-x', 'WebKitWebProces']).catch(() => ({
    stdout: '',
  }));
  return stdout.split('\n').filter(Boolean).map(Number);
}

/** Kills the web process of the program's window, once it is not `notThis`, with SIGKILL; answers its id. */
async function killWebProcess(programPid, notThis = null) {
  const [pid] = await eventually(
    async () => {
      const pids = (await webProcesses(programPid)).filter((id) => id !== notThis);
      if (pids.length !== 1) {
        let alive = true;
        try {
          process.kill(programPid, 0);
        } catch {
          alive = false;
        }
        throw new Error(`web processes: [${pids}] of ${programPid} alive ${alive}`);
      }
      return pids;
    },
    'the one web process of the window',
    20000,
  );
  process.kill(pid, 'SIGKILL');
  return pid;
}

let scripts;
let reporter;
before(async () => {
  scripts = await mkdtemp(join(tmpdir(), 'tessaro-e2e-script-'));
  reporter = join(scripts, 'reporter.js');
  await writeFile(reporter, pageReporter);
});
after(async () => {
  if (scripts) await rm(scripts, { recursive: true, force: true });
});

// The program is closed as a user closes it: the page's close handling answers, no driver needed.
async function closeProgram(program) {
  await closeLikeUser(program);
  assert.equal(await program.exitCode(30000), 0);
}

describe('the web process of the window ends', () => {
  const account = { email: 'bea@escuela.edu', password: 'clave de prueba de Bea' };
  let cloud;
  let computer;
  let cloudFiles;

  before(async () => {
    cloud = await useCloud();
    await cloud.standin.reset();
    const ids = await cloud.standin.addTeacher({ ...account, name: 'Bea', role: 'teacher' });
    const other = await otherComputer(cloud.standin, { ...account, institutionId: ids.institutionId });
    cloudFiles = () => other.files();
    computer = await startComputer({ account, env: { TESSARO_E2E_PAGE_SCRIPT: reporter } });
  });

  after(async () => {
    await computer?.stop();
    await cloud?.stop();
  });

  test('the window shows its page again with the unsaved note, says so once, and the mirror goes on', async () => {
    const { driver, program } = computer;
    await writeFile(computer.at('Antes.md'), 'escrita antes');
    await computer.until(
      async () => (await cloudFiles())['Antes.md'] === 'escrita antes',
      'the mirror before the crash',
    );
    // A note whose file the program cannot write, since a folder took its name: what is typed
    // stays unsaved, kept only in the tabs snapshot. It lies outside the notes folder, so that
    // the mirror does not take the folder for the note.
    const note = join(program.home, 'Aparte', 'Plan.md');
    await mkdir(dirname(note), { recursive: true });
    await writeFile(note, 'Fracciones');
    await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: note }]));
    await driver.actions({ async: true }).keyDown(Key.CONTROL).sendKeys('o').keyUp(Key.CONTROL).perform();
    await eventually(
      () => driver.executeScript('return document.querySelector(".cm-content")?.innerText.includes("Fracciones")'),
      'the note in the editor',
    );
    await rm(note);
    await mkdir(note);
    await driver.findElement({ css: '.cm-content' }).click();
    await driver
      .actions({ async: true })
      .keyDown(Key.CONTROL)
      .sendKeys(Key.END)
      .keyUp(Key.CONTROL)
      .sendKeys(' y decimales')
      .perform();
    await eventually(
      () =>
        driver.executeScript(
          'return (localStorage.getItem("corvela_editor_tabs") ?? "").includes("Fracciones y decimales")',
        ),
      'the text in the tabs snapshot',
    );
    const [firstLoad] = (await pageReports(program)).map((report) => report.load);

    await killWebProcess(await computer.pid());
    // The driver's session is gone with the page; from here on the page speaks through its reports.
    const again = await eventually(
      async () =>
        (await pageReports(program)).find(
          (report) =>
            report.load !== firstLoad &&
            report.frame &&
            report.editor?.includes('Fracciones y decimales') &&
            report.toasts.includes(reloadNotice),
        ),
      'the page again with the unsaved text and the notice',
      30000,
    );
    assert.ok((await stat(note)).isDirectory(), 'the text came back from the tabs snapshot: nothing was written');

    // Once the name is free the store's retry writes the text, and the mirror, started again with
    // the page, takes what was written into the notes folder meanwhile to the cloud (at the pass
    // that the save asks for, or at its regular one).
    await writeFile(computer.at('Después.md'), 'escrita tras la recarga');
    await rm(note, { recursive: true });
    await eventually(async () => (await textOf(note)) === 'Fracciones y decimales', 'the retried save', 20000);
    await eventually(
      async () => (await cloudFiles())['Después.md'] === 'escrita tras la recarga',
      'the mirror after the reload',
      60000,
    );

    const reports = await pageReports(program);
    const notices = (load) =>
      reports
        .filter((report) => report.load === load)
        .at(-1)
        .toasts.filter((text) => text === reloadNotice);
    assert.deepEqual(notices(again.load), [reloadNotice], 'the notice shows once');
    assert.deepEqual(notices(firstLoad), [], 'the first load said nothing of a reload');
    assert.match(await program.output(), /the web process of window main ended \(crashed\): reload/);
    await closeProgram(program);
  });
});

describe('a web process that keeps ending', () => {
  let program;
  before(async () => {
    program = await startProgram({ env: { TESSARO_E2E_PAGE_SCRIPT: reporter } });
  });
  after(async () => {
    await program?.stop();
  });

  test('is reloaded three times within a minute, then the window shows a plain message and loads nothing more', async () => {
    await eventually(
      () => program.driver.executeScript('return document.querySelector("#root > .app") !== null'),
      'the page',
      30000,
    );
    const pid = await program.pid();
    const loads = async () => new Set((await pageReports(program)).map((report) => report.load)).size;
    // Each process is ended once its page has loaded, as a page that crashes on every load does.
    // (WebKit ends the whole program when a web process is killed in its first moments, before it
    // has told the program its id: "readPIDFromPeer: Unexpected short read from PID socket".)
    let last = null;
    for (let end = 0; end < 4; end++) {
      const loaded = await loads();
      last = await killWebProcess(pid, last);
      if (end < 3) await eventually(async () => (await loads()) > loaded, `load ${end + 2} of the page`, 30000);
    }
    await eventually(
      async () => (await pageReports(program)).some((report) => report.text === gaveUpMessage),
      'the plain message',
      30000,
    );
    const output = await program.output();
    assert.equal(output.match(/the web process of window main ended \(crashed\): reload/g)?.length, 3, output);
    assert.match(output, /the web process of window main ended \(crashed\): give-up/);
    // The message's own process ending changes nothing more.
    await killWebProcess(pid, last);
    await eventually(
      async () => /ended \(crashed\): nothing/.test(await program.output()),
      "the end of the message's process",
    );
    assert.equal((await program.output()).match(/: reload/g)?.length, 3);
    await closeProgram(program);
  });
});
