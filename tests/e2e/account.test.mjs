// The cloud account in the real program, against the cloud stand-in that the test deployment
// names (tests/cloud, started by tools/test.sh; TESSARO_CLOUD_STANDIN names its state file): the
// sign-in dialog refuses a wrong password and takes the right one, the top bar shows the
// account, "@" offers the colleagues of its institution, the quick menu sends the note to the
// board (one row, readable by nobody of another institution), the login lives in the shell's
// secret storage and in no file of the web view, a restart restores the account, a start with
// the cloud out of reach shows the stored one and keeps the login, and the account menu signs out.
import assert from 'node:assert/strict';
import { readdir, readFile, stat } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { connectStandin } from '../cloud/client.mjs';
import { consoleProblems, eventually, skipFolderQuestion, startProgram } from './harness.mjs';

const email = 'ana@escuela.edu';
const password = 'clave de prueba';
const identifier = 'com.zelmora.corvelaEditor';

// Without a Secret Service on the test's session (none is started for it) the shell keeps the
// login in this file of the program's data folder.
const secretsFile = (home) => join(home, '.local', 'share', identifier, 'secrets.json');
// The web view's data and cache folders.
const webViewFolders = (home) => [
  join(home, '.local', 'share', identifier, 'webview'),
  join(home, '.cache', identifier),
];

/** The login the shell keeps for the cloud client, or null. */
async function keptLogin(home) {
  let text;
  try {
    text = await readFile(secretsFile(home), 'utf8');
  } catch {
    return null;
  }
  const kept = JSON.parse(text).rq_auth_session;
  return kept === undefined ? null : JSON.parse(kept);
}

/** Every file below `folder`, with its bytes. */
async function filesBelow(folder) {
  const found = [];
  for (const entry of await readdir(folder, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    const path = join(entry.parentPath ?? entry.path, entry.name);
    found.push({ path, bytes: await readFile(path) });
  }
  return found;
}

/** The web view processes (WebKit's web and network processes) of the program started in `state`. */
async function webViewProcessesOf(state) {
  const mark = Buffer.from(`TESSARO_E2E_STATE=${state}\0`);
  const found = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const command = await readFile(`/proc/${name}/cmdline`, 'utf8');
      if (!/WebKit(Web|Network)Process/.test(command)) continue;
      if ((await readFile(`/proc/${name}/environ`)).includes(mark)) found.push(Number(name));
    } catch {
      /* gone meanwhile, or not ours to read */
    }
  }
  return found;
}

// Local storage may be written as UTF-16: a text is looked for in both encodings.
const holds = (bytes, text) =>
  bytes.includes(Buffer.from(text, 'utf8')) || bytes.includes(Buffer.from(text, 'utf16le'));

/** Signs in over the cloud's own API, as another device would; answers the access token. */
async function restToken(standin, login) {
  const answer = await fetch(`${standin.state.url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: standin.state.clientKey, 'content-type': 'application/json' },
    body: JSON.stringify(login),
  });
  assert.equal(answer.status, 200, `sign-in of ${login.email}`);
  return (await answer.json()).access_token;
}

/** The rows of `table` that the holder of `token` may read. */
async function restRows(standin, token, table) {
  const answer = await fetch(`${standin.state.url}/rest/v1/${table}?select=*`, {
    headers: { apikey: standin.state.clientKey, authorization: `Bearer ${token}` },
  });
  assert.equal(answer.status, 200, `reading ${table}`);
  return answer.json();
}

/** Renames the holder of `token` in its profile row, as another device of the same user would. */
async function renameProfile(standin, token, name) {
  const answer = await fetch(`${standin.state.url}/rest/v1/rq_users`, {
    method: 'PATCH',
    headers: { apikey: standin.state.clientKey, authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ name }),
  });
  assert.ok(answer.ok, `renaming the profile: ${answer.status}`);
}

describe('the cloud account', () => {
  let standin;
  let program;
  let ana;
  const stranger = { email: 'benito@otra.edu', password: 'otra clave de prueba' };
  before(async () => {
    standin = connectStandin();
    await standin.reset();
    ana = await standin.addTeacher({
      email,
      password,
      name: 'Ana Pérez',
      role: 'teacher',
      institutionName: 'Escuela 12',
    });
    await standin.addProfile({
      institutionId: ana.institutionId,
      name: 'Beto Gómez',
      email: 'beto@escuela.edu',
      role: 'director',
    });
    await standin.addProfile({
      institutionId: ana.institutionId,
      name: 'Berta Ruiz',
      email: 'berta@escuela.edu',
      enabled: false,
    });
    const other = await standin.addInstitution({ name: 'Otra escuela' });
    await standin.addTeacher({ ...stranger, institutionId: other, name: 'Benito Díaz' });
    program = await startProgram();
    await eventually(
      () => program.driver.executeScript('return document.querySelector(".app .cm-content") !== null'),
      'the frame with its editor',
      15000,
    );
    await skipFolderQuestion(program.driver);
  });
  // What the programs stopped so far printed that the page reported as a problem.
  const problems = [];
  after(async () => {
    const output = await program?.output();
    await program?.stop();
    await standin?.up();
    await standin?.reset();
    if (output !== undefined) problems.push(...consoleProblems(output));
    assert.deepEqual(problems, []);
  });

  /** Stops the program; `expectProblems` when its page was meant to meet a cloud out of reach. */
  async function stopProgram({ expectProblems = false } = {}) {
    const output = await program.output();
    await program.stop();
    if (!expectProblems) problems.push(...consoleProblems(output));
  }

  /** Starts the program again with the same home, and waits for its frame. */
  async function restartProgram() {
    program = await startProgram({ home: program.home });
    await eventually(
      () => script('return document.querySelector(".app .cm-content") !== null'),
      'the frame with its editor',
      15000,
    );
    const later = await script(
      'return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Ahora no") ?? null',
    );
    if (later) await later.click();
  }

  const script = (code, ...args) => program.driver.executeScript(code, ...args);
  const field = (selector) => program.driver.findElement({ css: `.login-modal ${selector}` });
  const textOf = (selector) => script('return document.querySelector(arguments[0])?.textContent ?? null', selector);

  test('the sign-in dialog says so for a wrong password and signs in with the right one', async () => {
    await (await program.driver.findElement({ css: '.topbar-login' })).click();
    await eventually(() => script('return document.querySelector(".login-modal") !== null'), 'the sign-in dialog');
    await (await field('input[autocomplete="username"]')).sendKeys(email);
    await (await field('input[autocomplete="current-password"]')).sendKeys('otra clave', Key.ENTER);
    assert.equal(await eventually(() => textOf('.login-error'), 'the error line'), 'Correo o contraseña incorrectos.');

    const passwordField = await field('input[autocomplete="current-password"]');
    await passwordField.clear();
    await passwordField.sendKeys(password);
    await (await field('.btn-primary')).click();
    await eventually(() => script('return document.querySelector(".login-modal") === null'), 'the dialog to close');
    assert.equal(await eventually(() => textOf('.topbar-user-name'), 'the account in the top bar'), 'Ana Pérez');
    assert.equal(await script('return document.querySelector(".topbar-login")'), null);
  });

  test('"@" offers the enabled colleagues of the institution, and one is written into the note', async () => {
    await script('document.querySelector(".cm-content").focus()');
    await program.driver.actions({ async: true }).sendKeys('Hola @').perform();
    const offered = () =>
      script(
        'const list = document.querySelector(".cm-tooltip-autocomplete"); return list ? [...list.querySelectorAll(".cm-completionLabel")].map((l) => l.textContent) : null',
      );
    const everyone = await eventually(offered, 'the mention list', 15000);
    assert.deepEqual([...everyone].sort(), ['@Ana Pérez', '@Beto Gómez']);
    await program.driver.actions({ async: true }).sendKeys('be').perform();
    await eventually(async () => (await offered())?.join() === '@Beto Gómez', 'the list narrowed to Beto');
    await program.driver.actions({ async: true }).sendKeys(Key.ENTER).perform();
    await eventually(async () => (await textOf('.cm-content')) === 'Hola @Beto Gómez ', 'the mention in the note');
  });

  test('the quick menu sends the note to the board and says so', async () => {
    const content = await program.driver.findElement({ css: '.cm-content' });
    await program.driver.actions({ async: true }).contextClick(content).perform();
    const board = await eventually(
      () => script('return document.querySelector(\'.quick-action[aria-label="Enviar a Tablero"]\')'),
      'the quick menu',
    );
    await board.click();
    await eventually(
      async () => (await textOf('.toast')) === 'Nota enviada al Tablero de Corvela.',
      'the toast of the board',
    );
    const rows = await standin.rows('assistant_notes');
    assert.deepEqual(
      rows.map((row) => [row.title, row.note]),
      [['Hola @Beto Gómez', 'Hola @Beto Gómez']],
    );
    const [row] = rows;
    assert.equal(row.teacher_id, ana.teacherId);
    assert.equal(row.institution_id, ana.institutionId);
    assert.deepEqual(row.content_json, {
      type: 'doc',
      content: [{ type: 'paragraph', content: [{ type: 'text', text: 'Hola @Beto Gómez' }] }],
    });
  });

  test('the board note is readable by its teacher and by nobody of another institution', async () => {
    const own = await restRows(standin, await restToken(standin, { email, password }), 'assistant_notes');
    assert.deepEqual(
      own.map((row) => row.title),
      ['Hola @Beto Gómez'],
    );
    assert.deepEqual(await restRows(standin, await restToken(standin, stranger), 'assistant_notes'), []);
  });

  test('the login is kept by the shell, in no file of the web view, and a restart restores the account', async () => {
    const login = await keptLogin(program.home);
    assert.ok(login?.access_token && login?.refresh_token, 'the shell keeps the login');
    assert.equal((await stat(secretsFile(program.home))).mode & 0o777, 0o600);
    await stopProgram();
    // The web view's own processes outlive the window for a moment while they write out and
    // close their files.
    await eventually(
      async () => (await webViewProcessesOf(program.state)).length === 0,
      "the web view's processes to end",
      20000,
    );

    // The program has ended, so the web view has written out all it keeps.
    const files = (await Promise.all(webViewFolders(program.home).map(filesBelow))).flat();
    assert.ok(
      files.some((file) => holds(file.bytes, ana.teacherId)),
      "the stored account is among the web view's files",
    );
    for (const file of files) {
      assert.ok(!holds(file.bytes, login.access_token), `the access token in ${file.path}`);
      assert.ok(!holds(file.bytes, login.refresh_token), `the refresh token in ${file.path}`);
    }

    // Renamed meanwhile elsewhere: the restore, which asks for the profile only with a login in
    // hand (the one read back from the shell), brings the new name.
    await renameProfile(standin, await restToken(standin, { email, password }), 'Ana Pérez Restaurada');
    await restartProgram();
    await eventually(
      async () => (await textOf('.topbar-user-name')) === 'Ana Pérez Restaurada',
      'the restored account in the top bar',
    );
  });

  test('a start with the cloud out of reach shows the stored account and keeps the login', async () => {
    const login = await keptLogin(program.home);
    await stopProgram();
    await standin.down();
    await restartProgram();
    // The stored account is there from the first frame; the restore then cannot reach the cloud.
    assert.equal(await textOf('.topbar-user-name'), 'Ana Pérez Restaurada');
    await eventually(
      () => script('return document.querySelector(".topbar-login") !== null'),
      'the restore to give up',
      20000,
    );
    assert.notEqual(
      await script('return localStorage.getItem("corvela_editor_session")'),
      null,
      'the stored account stays',
    );
    assert.deepEqual(await keptLogin(program.home), login, 'the login stays');
    await stopProgram({ expectProblems: true });

    await standin.up();
    await renameProfile(standin, await restToken(standin, { email, password }), 'Ana Pérez');
    await restartProgram();
    await eventually(
      async () => (await textOf('.topbar-user-name')) === 'Ana Pérez',
      'the account restored once the cloud is back',
    );
  });

  test('the account menu signs out', async () => {
    await standin.clearRequests();
    await (await program.driver.findElement({ css: '.topbar-user' })).click();
    const signOut = await eventually(
      () =>
        script(
          'return [...document.querySelectorAll(".topbar-account-menu [role=menuitem]")].find((b) => b.textContent === "Cerrar sesión de Corvela") ?? null',
        ),
      'the account menu',
    );
    await signOut.click();
    await eventually(
      () => script('return document.querySelector(".topbar-login") !== null'),
      'the sign-in button back',
    );
    assert.equal(await script('return localStorage.getItem("corvela_editor_session")'), null);
    await eventually(
      async () => (await standin.requests()).some((r) => r.method === 'POST' && r.path.startsWith('/auth/v1/logout')),
      'the sign-out reaching the cloud',
    );
    await eventually(async () => (await keptLogin(program.home)) === null, 'the login gone from the secret storage');
  });
});
