// The sidebar's main roads in the real program: the first-run question chooses the notes folder;
// a note is created, named, renamed and dragged into a folder with its attachments and the links
// of another note following on disk; a folder goes to the recycle bin after the confirmation;
// Ctrl+F finds a word in the open note.
import assert from 'node:assert/strict';
import { mkdir, readFile, readdir, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { consoleProblems, eventually, startProgram } from './harness.mjs';

const exists = (path) =>
  stat(path).then(
    () => true,
    () => false,
  );

// The row of the tree whose tooltip is the path.
const rowSelector = (path) => `.tree-row[title=${JSON.stringify(path)}]`;

// Drags one row onto the middle of another with the page's own drag events: the web view under
// automation has no native drag source, but the handlers and the layout are the program's.
const dragScript = `
  const [fromSelector, toSelector] = arguments;
  const from = document.querySelector(fromSelector);
  const to = document.querySelector(toSelector);
  const body = to.closest('[role="tree"]');
  const box = to.getBoundingClientRect();
  const data = new DataTransfer();
  const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 };
  const fire = (target, type) => target.dispatchEvent(
    new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data, ...at }));
  fire(from, 'dragstart');
  fire(body, 'dragenter');
  fire(to, 'dragover');
  fire(to, 'drop');
  fire(from, 'dragend');
`;

describe('the sidebar', () => {
  let program;
  let notes;
  before(async () => {
    program = await startProgram();
    notes = join(program.home, 'Notas');
    await mkdir(join(notes, 'Clases'), { recursive: true });
    await mkdir(join(notes, 'Viejo'), { recursive: true });
    await writeFile(join(notes, 'Viejo', 'resto.md'), 'Lo que ya no va');
    await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: notes }]));
  });
  after(async () => {
    const output = await program?.output();
    await program?.stop();
    if (output !== undefined) assert.deepEqual(consoleProblems(output), []);
  });

  // Replaces the focused field's text as a user would: select all, type, Enter.
  const typeName = (name) =>
    program.driver
      .actions({ async: true })
      .keyDown(Key.CONTROL)
      .sendKeys('a')
      .keyUp(Key.CONTROL)
      .sendKeys(name, Key.ENTER)
      .perform();
  const click = async (css) => (await program.driver.findElement({ css })).click();
  const textOf = (css) =>
    program.driver.executeScript(
      'const e = document.querySelector(arguments[0]); return e ? e.textContent : null;',
      css,
    );

  test('the first-run question chooses the notes folder', async () => {
    const { driver } = program;
    const choose = await eventually(
      () =>
        driver.executeScript(
          'return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Elegir otra carpeta…") ?? null',
        ),
      'the first-run question',
    );
    await choose.click();
    await eventually(
      () => driver.executeScript('return document.querySelector("[role=dialog]") === null'),
      'the question to close',
    );
    await eventually(
      () =>
        driver.executeScript(
          `return document.querySelector(${JSON.stringify(rowSelector(join(notes, 'Clases')))}) !== null`,
        ),
      'the folder in the tree',
    );
    const asked = await program.dialogsAsked();
    assert.equal(asked.length, 1);
    assert.equal(asked[0].dialog, 'open');
  });

  test('a new note is named, renamed and dragged into a folder; its attachments and links follow', async () => {
    const { driver } = program;
    await click('button[aria-label="Nueva nota"]');
    await eventually(
      () => driver.executeScript('return document.activeElement?.getAttribute("aria-label") === "Nombre de la nota"'),
      'the name box of the new note',
    );
    await typeName('Plan');
    const plan = join(notes, 'Plan.md');
    await eventually(() => exists(plan), 'Plan.md on disk');
    assert.equal(await exists(join(notes, 'Sin título.md')), false);

    // Its attachments and a note that links to it, made as another program would.
    await mkdir(join(notes, 'Plan_files'));
    await writeFile(join(notes, 'Plan_files', 'foto.png'), 'png');
    await writeFile(join(notes, 'Índice.md'), 'Ver [el plan](Plan.md)');
    await writeFile(plan, '![foto](Plan_files/foto.png)');
    await driver.executeScript("window.dispatchEvent(new Event('editor-tree-refresh'))");

    await eventually(
      () => driver.executeScript(`return document.querySelector(${JSON.stringify(rowSelector(plan))}) !== null`),
      'the row of Plan.md',
    );
    const row = await driver.findElement({ css: rowSelector(plan) });
    await driver.actions({ async: true }).doubleClick(row).perform();
    await eventually(
      () => driver.executeScript('return document.activeElement?.getAttribute("aria-label") === "Nombre de la nota"'),
      'the rename box',
    );
    await typeName('Plan anual');
    const renamed = join(notes, 'Plan anual.md');
    await eventually(() => exists(renamed), 'the renamed note');
    await eventually(() => exists(join(notes, 'Plan anual_files', 'foto.png')), 'the renamed attachments folder');
    await eventually(
      async () => (await readFile(join(notes, 'Índice.md'), 'utf8')) === 'Ver [el plan](Plan%20anual.md)',
      'the link of the other note after the rename',
    );

    await eventually(
      () => driver.executeScript(`return document.querySelector(${JSON.stringify(rowSelector(renamed))}) !== null`),
      'the row of the renamed note',
    );
    await driver.executeScript(dragScript, rowSelector(renamed), rowSelector(join(notes, 'Clases')));
    const moved = join(notes, 'Clases', 'Plan anual.md');
    await eventually(() => exists(moved), 'the note moved into Clases');
    await eventually(
      () => exists(join(notes, 'Clases', 'Plan anual_files', 'foto.png')),
      'the attachments moved along',
    );
    assert.equal(await exists(renamed), false);
    await eventually(
      async () => (await readFile(join(notes, 'Índice.md'), 'utf8')) === 'Ver [el plan](Clases/Plan%20anual.md)',
      'the link of the other note after the move',
    );
    assert.equal(await readFile(moved, 'utf8'), '![foto](Plan%20anual_files/foto.png)');
  });

  test('a folder goes to the recycle bin after the confirmation', async () => {
    const { driver } = program;
    const old = join(notes, 'Viejo');
    await click(rowSelector(old));
    await driver.actions({ async: true }).sendKeys(Key.DELETE).perform();
    await eventually(
      () => textOf('.delete-entry-dialog h2, .delete-entry-dialog h1, .delete-entry-dialog [class*=title]'),
      'the confirmation',
    );
    assert.match(await textOf('.delete-entry-dialog'), /¿Borrar la carpeta «Viejo»\?/);
    assert.match(await textOf('.delete-entry-dialog'), /\(1 nota\)/);
    const erase = await driver.executeScript(
      'return [...document.querySelectorAll(".delete-entry-dialog button")].find((b) => b.textContent === "Borrar")',
    );
    await erase.click();
    const trash = join(program.home, '.local', 'share', 'Trash');
    await eventually(() => exists(join(trash, 'files', 'Viejo', 'resto.md')), 'the folder in the recycle bin');
    assert.equal(await exists(old), false);
    assert.ok((await readdir(join(trash, 'info'))).includes('Viejo.trashinfo'));
    await eventually(
      async () => (await textOf('.toast'))?.includes('La carpeta «Viejo» quedó en la Papelera.'),
      'the toast of the delete',
    );
  });

  test('Ctrl+F finds a word in the open note', async () => {
    const { driver } = program;
    await click(rowSelector(join(notes, 'Índice.md')));
    await eventually(async () => (await textOf('.cm-content'))?.includes('el plan'), 'the note in the editor');
    await driver.actions({ async: true }).keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL).perform();
    await eventually(
      () => driver.executeScript('return document.activeElement?.closest(".find-bar") != null'),
      'the find bar with the focus',
    );
    await driver.actions({ async: true }).sendKeys('VER', Key.ENTER).perform();
    await eventually(async () => (await textOf('.find-bar-status')) === '1 de 1', 'the find status');
    // The field keeps the focus; the editor marks the match it selected.
    assert.equal(await textOf('.cm-search-match-current'), 'Ver');
  });
});
