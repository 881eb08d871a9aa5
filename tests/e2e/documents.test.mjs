// A note's main road in the real program: opened through the frame and the store, edited in
// the editor, autosaved to disk; then changed on disk while clean and while dirty.
import assert from 'node:assert/strict';
import { mkdir, readdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { eventually, skipFolderQuestion, startProgram } from './harness.mjs';

describe('a note through the store', () => {
  let program;
  let folder;
  let note;
  before(async () => {
    program = await startProgram({ dialogs: [] });
    folder = join(program.home, 'notas');
    note = join(folder, 'uno.md');
    await mkdir(folder, { recursive: true });
    await writeFile(note, 'Hola');
    await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: note }]));
  });
  after(async () => {
    await program?.stop();
  });

  const editorText = () =>
    program.driver.executeScript('const c = document.querySelector(".cm-content"); return c ? c.innerText : null;');

  test('opened with Ctrl+O, edited and autosaved with the exact text', async () => {
    const { driver } = program;
    await eventually(
      () => driver.executeScript('return document.querySelector(".app .cm-content") !== null'),
      'the frame with its editor',
    );
    await skipFolderQuestion(driver);
    await driver.actions({ async: true }).keyDown(Key.CONTROL).sendKeys('o').keyUp(Key.CONTROL).perform();
    await eventually(async () => (await editorText())?.includes('Hola'), 'the note in the editor');

    await driver.findElement({ css: '.cm-content' }).click();
    await driver
      .actions({ async: true })
      .keyDown(Key.CONTROL)
      .sendKeys(Key.END)
      .keyUp(Key.CONTROL)
      .sendKeys(' mundo')
      .perform();
    await eventually(async () => (await readFile(note, 'utf8')) === 'Hola mundo', 'the autosave', 15000);
  });

  test('a clean note changed on disk takes the new text', async () => {
    const { driver } = program;
    await writeFile(note, 'Texto de afuera');
    await driver.executeScript("window.dispatchEvent(new Event('editor-focus-return'))");
    await eventually(async () => (await editorText())?.includes('Texto de afuera'), 'the new text in the editor');
  });

  test('a dirty note changed on disk keeps both versions', async () => {
    const { driver } = program;
    await driver.findElement({ css: '.cm-content' }).click();
    await driver
      .actions({ async: true })
      .keyDown(Key.CONTROL)
      .sendKeys(Key.END)
      .keyUp(Key.CONTROL)
      .sendKeys(' y mío')
      .perform();
    await writeFile(note, 'Cambio de otro programa');
    const texts = await eventually(
      async () => {
        const names = await readdir(folder);
        const contents = await Promise.all(names.map((name) => readFile(join(folder, name), 'utf8')));
        const both = contents.includes('Cambio de otro programa') && contents.includes('Texto de afuera y mío');
        return both ? names : null;
      },
      'both versions on disk',
      20000,
    );
    assert.ok(
      texts.some((name) => name.includes('(versión de afuera)')),
      `conflict copy among ${texts}`,
    );
  });
});
