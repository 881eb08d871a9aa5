// The main screens of the real program under axe-core's rules for WCAG 2.1 levels A and AA: the
// first run (the folder question, then the sidebar without a folder), a note open with an empty
// folder unfolded in the tree, the quick menu, the colours dialog, the sign-in dialog and the
// collection panel of an account signed in against the cloud stand-in (tests/cloud;
// TESSARO_CLOUD_STANDIN names its state file). No screen may break a rule seriously or
// critically; lesser findings are printed.
import assert from 'node:assert/strict';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { connectStandin } from '../cloud/client.mjs';
import { consoleProblems, eventually, startProgram } from './harness.mjs';

const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const email = 'ana@escuela.edu';
const password = 'clave de prueba';
const rules = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];

describe('the main screens under axe-core', () => {
  let standin;
  let program;
  let notes;
  before(async () => {
    standin = connectStandin();
    await standin.reset();
    const ana = await standin.addTeacher({
      email,
      password,
      name: 'Ana Pérez',
      role: 'teacher',
      institutionName: 'Escuela 12',
    });
    await standin.addCollectionItem({
      userId: ana.teacherId,
      institutionId: ana.institutionId,
      kind: 'note',
      content: 'Comprar tizas para el aula',
    });
    program = await startProgram();
    notes = join(program.home, 'Notas');
    await mkdir(join(notes, 'Vacía'), { recursive: true });
    await writeFile(join(notes, 'Plan.md'), '# Plan de la semana\n\n- [ ] Preparar la clase\n');
    await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: notes }]));
  });
  after(async () => {
    const output = await program?.output();
    await program?.stop();
    await standin?.reset();
    if (output !== undefined) assert.deepEqual(consoleProblems(output), []);
  });

  const script = (code, ...args) => program.driver.executeScript(code, ...args);
  const keys = () => program.driver.actions({ async: true });
  const present = (css, what, timeoutMs) =>
    eventually(() => script('return document.querySelector(arguments[0])', css), what, timeoutMs);
  const gone = (css, what) =>
    eventually(() => script('return document.querySelector(arguments[0]) === null', css), what);
  const buttonNamed = (scope, text) =>
    script(
      'return [...document.querySelectorAll(arguments[0] + " button")].find((b) => b.textContent.trim() === arguments[1]) ?? null',
      scope,
      text,
    );

  /**
   * The page checked by axe: every finding of the rules, as {id, impact, targets}. Text drawn
   * inside a picture (role img) has no contrast to keep: WCAG 1.4.3 leaves out text that is part
   * of a picture holding significant other visual content, and the colours dialog's preview is
   * such a picture of the editor, drawn in the colours being edited (which may be the user's own).
   */
  async function findings() {
    if (!(await script('return typeof window.axe === "object"'))) await script(axeSource);
    return program.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const inPicture = (node) => node.target.length === 1 && document.querySelector(node.target[0])?.closest('[role=img]') != null;
       window.axe.run(document, { runOnly: { type: 'tag', values: arguments[0] }, resultTypes: ['violations'] }).then(
         (result) => done(result.violations
           .map((v) => ({ id: v.id, impact: v.impact, nodes: v.id === 'color-contrast' ? v.nodes.filter((n) => !inPicture(n)) : v.nodes }))
           .filter((v) => v.nodes.length > 0)
           .map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(' ')) }))),
         (error) => done([{ id: 'axe failed', impact: 'critical', targets: [String(error)] }]));`,
      rules,
    );
  }

  /** Checks the screen shown: nothing serious or critical; what is lesser is printed. */
  async function check(t, screen) {
    const found = await findings();
    const lesser = found.filter((f) => f.impact !== 'serious' && f.impact !== 'critical');
    if (lesser.length > 0) t.diagnostic(`${screen}, lesser findings: ${JSON.stringify(lesser)}`);
    assert.deepEqual(
      found.filter((f) => !lesser.includes(f)),
      [],
      `serious or critical findings on ${screen}`,
    );
  }

  test('the first run: the folder question, then the sidebar without a folder', async (t) => {
    await present('.app .cm-content', 'the frame with its editor', 15000);
    await eventually(() => buttonNamed('[role=dialog]', 'Ahora no'), 'the first-run question', 15000);
    await check(t, 'the folder question');
    await (await buttonNamed('[role=dialog]', 'Ahora no')).click();
    await gone('[role=dialog]', 'the question to close');
    await present('.sidebar-body .sidebar-state-button', "the sidebar's first-run buttons");
    await check(t, 'the sidebar without a folder');
  });

  test('a note open, with an empty folder unfolded in the tree', async (t) => {
    await (await buttonNamed('.sidebar-body', 'Elegir otra carpeta…')).click();
    const row = (path) => `.tree-row[title=${JSON.stringify(path)}]`;
    await (await present(row(join(notes, 'Plan.md')), 'the note in the tree')).click();
    await present('.cm-line.cm-heading-1', 'the note in the editor');
    await (await present(`${row(join(notes, 'Vacía'))} .tree-caret`, 'the empty folder in the tree')).click();
    await present('.tree-empty', "the empty folder's line");
    await check(t, 'a note open');
  });

  // Typed before the quick menu: after the pointer actions that open it, WebKitWebDriver's keys
  // type "@" as "2".
  test('the sign-in dialog', async (t) => {
    await (await program.driver.findElement({ css: '.topbar-login' })).click();
    await present('.login-modal input[autocomplete="username"]', 'the sign-in dialog');
    await check(t, 'the sign-in dialog');
    await (await program.driver.findElement({ css: '.login-modal input[autocomplete="username"]' })).sendKeys(email);
    await (
      await program.driver.findElement({ css: '.login-modal input[autocomplete="current-password"]' })
    ).sendKeys(password, Key.ENTER);
    await eventually(
      async () =>
        (await script('return document.querySelector(".login-modal") === null')) ||
        Promise.reject(
          await script(
            'return [document.querySelector(".login-error")?.textContent, ...[...document.querySelectorAll(".login-modal input")].map((i) => i.value)].join(" / ")',
          ),
        ),
      'the sign-in dialog to close',
      15000,
    );
  });

  test('the quick menu', async (t) => {
    await keys()
      .contextClick(await program.driver.findElement({ css: '.cm-content' }))
      .perform();
    await present('.quick-menu', 'the quick menu');
    await check(t, 'the quick menu');
    await keys().sendKeys(Key.ESCAPE).perform();
    await gone('.quick-menu', 'the quick menu to close');
  });

  test('the colours dialog', async (t) => {
    await (await program.driver.findElement({ css: '.appearance-controls > button[aria-label="Colores"]' })).click();
    await present('.styles-modal', 'the colours dialog');
    await check(t, 'the colours dialog');
    await (await program.driver.findElement({ css: '.styles-modal-close' })).click();
    await gone('.styles-modal', 'the colours dialog to close');
  });

  test('the collection panel of the signed-in account', async (t) => {
    await (await program.driver.findElement({ css: 'aside.sidebar .sidebar-tessaro' })).click();
    await eventually(
      async () =>
        (await script(
          'return [...document.querySelectorAll(".tessaro-panel .collection-item-text")].map((e) => e.textContent).join()',
        )) === 'Comprar tizas para el aula',
      'the stored item in the panel',
      15000,
    );
    await check(t, 'the collection panel');
  });
});
