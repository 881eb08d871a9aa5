// Two computers of one cloud account, each a copy of the real program with its own home folder,
// mirroring their notes folders through the cloud stand-in: what one writes, renames, moves or
// deletes reaches the other, edits made while one is offline are both kept, and a cloud file that
// is no note stays in the cloud.
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { otherComputer, useCloud } from './cloud.mjs';
import { exists, notesOnDisk, startComputer, textOf } from './cloudProgram.mjs';
import { consoleProblems, eventually } from './harness.mjs';

const account = { email: 'ana@escuela.edu', password: 'clave de prueba de Ana' };
const rowSelector = (path) => `.tree-row[title=${JSON.stringify(path)}]`;

describe('two computers of one account', () => {
  let cloud;
  let cloudFiles;
  let home;
  let school;
  let ids;

  before(async () => {
    cloud = await useCloud();
    await cloud.standin.reset();
    ids = await cloud.standin.addTeacher({ ...account, name: 'Ana', role: 'teacher' });
    const other = await otherComputer(cloud.standin, { ...account, institutionId: ids.institutionId });
    cloudFiles = () => other.files();
    home = await startComputer({ account });
    school = await startComputer({ account });
  });

  after(async () => {
    const outputs = [await home?.program.output(), await school?.program.output()];
    await home?.stop();
    await school?.stop();
    await cloud?.stop();
    // The toasts of the mirror are the page's own; nothing may have failed besides.
    for (const output of outputs) if (output !== undefined) assert.deepEqual(consoleProblems(output), []);
  });

  // Both computers and the cloud hold exactly these notes.
  async function convergedOn(expected, what) {
    const same = (notes) =>
      JSON.stringify(Object.entries(notes).sort()) === JSON.stringify(Object.entries(expected).sort());
    await home.until(async () => same(await notesOnDisk(home.notes)), `${what} on the first computer`);
    await school.until(async () => same(await notesOnDisk(school.notes)), `${what} on the second computer`);
    await home.until(
      async () => same(await notesOnDisk(home.notes)) && same(await cloudFiles()),
      `${what} in the cloud`,
    );
  }

  const click = async (computer, css) => (await computer.driver.findElement({ css })).click();
  const typeName = (computer, name) =>
    computer.driver
      .actions({ async: true })
      .keyDown(Key.CONTROL)
      .sendKeys('a')
      .keyUp(Key.CONTROL)
      .sendKeys(name, Key.ENTER)
      .perform();
  // Shows the row of `path` in the tree, opening the folders above it.
  async function treeShows(computer, path) {
    const folders = [];
    for (let at = path; at.startsWith(computer.notes + '/'); at = at.slice(0, at.lastIndexOf('/'))) folders.unshift(at);
    for (const at of folders) {
      const row = await eventually(
        () =>
          computer.driver.executeScript(
            `window.dispatchEvent(new Event('editor-tree-refresh'));
         return document.querySelector(${JSON.stringify(rowSelector(at))});`,
          ),
        `the row of ${at}`,
      );
      const closed = await computer.driver.executeScript(
        'return arguments[0].parentElement.getAttribute("aria-expanded") === "false"',
        row,
      );
      if (closed && at !== path) await (await row.findElement({ css: '.tree-caret' })).click();
    }
  }

  test('a note written in the editor of one computer appears on the other', async () => {
    const { driver } = home;
    await click(home, 'button[aria-label="Nueva nota"]');
    await eventually(
      () => driver.executeScript('return document.activeElement?.getAttribute("aria-label") === "Nombre de la nota"'),
      'the name box of the new note',
    );
    await typeName(home, 'Plan');
    await eventually(() => exists(home.at('Plan.md')), 'Plan.md on disk');
    await (await driver.findElement({ css: '.cm-content' })).click();
    await driver.actions({ async: true }).sendKeys('Repasar fracciones').perform();
    await eventually(async () => (await textOf(home.at('Plan.md'))) === 'Repasar fracciones', 'the autosave');

    await school.until(
      async () => (await textOf(school.at('Plan.md'))) === 'Repasar fracciones',
      'the note on the second computer',
    );
    assert.deepEqual(await cloudFiles(), { 'Plan.md': 'Repasar fracciones' });
  });

  test('a folder renamed and then moved on one computer reaches the other under its new names', async () => {
    await mkdir(home.at('Clases/Unidad 1'), { recursive: true });
    await mkdir(home.at('Archivo'), { recursive: true });
    await writeFile(home.at('Clases/Unidad 1/tarea.md'), 'Ejercicios 1 a 10');
    await writeFile(home.at('Archivo/viejo.md'), 'de otro año');
    // Files written beside the program reach the cloud at the first computer's next pass, which
    // its window's return to the front asks for.
    await home.syncNow();
    await school.until(
      async () => (await textOf(school.at('Clases/Unidad 1/tarea.md'))) === 'Ejercicios 1 a 10',
      'the folder on the second computer',
    );

    await treeShows(home, home.at('Clases'));
    await home.driver
      .actions({ async: true })
      .doubleClick(await home.driver.findElement({ css: rowSelector(home.at('Clases')) }))
      .perform();
    await eventually(
      () => home.driver.executeScript('return document.activeElement?.tagName === "INPUT"'),
      'the rename box of the folder',
    );
    await typeName(home, 'Cursos');
    await eventually(() => exists(home.at('Cursos/Unidad 1/tarea.md')), 'the renamed folder');
    await school.until(
      async () => (await textOf(school.at('Cursos/Unidad 1/tarea.md'))) === 'Ejercicios 1 a 10',
      'the renamed folder on the second computer',
    );

    await treeShows(home, home.at('Cursos'));
    await home.driver.executeScript(
      `
      const [fromSelector, toSelector] = arguments;
      const from = document.querySelector(fromSelector);
      const to = document.querySelector(toSelector);
      const box = to.getBoundingClientRect();
      const data = new DataTransfer();
      const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 };
      const fire = (target, type) => target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data, ...at }));
      fire(from, 'dragstart'); fire(to.closest('[role="tree"]'), 'dragenter'); fire(to, 'dragover'); fire(to, 'drop'); fire(from, 'dragend');`,
      rowSelector(home.at('Cursos')),
      rowSelector(home.at('Archivo')),
    );
    await eventually(() => exists(home.at('Archivo/Cursos/Unidad 1/tarea.md')), 'the moved folder');
    await school.until(
      async () => (await textOf(school.at('Archivo/Cursos/Unidad 1/tarea.md'))) === 'Ejercicios 1 a 10',
      'the moved folder on the second computer',
    );

    // The mirror never deletes nor moves anything on a computer: the second one still has the
    // folder under its old names, copies them to the cloud again, and so both end up with all.
    await convergedOn(
      {
        'Plan.md': 'Repasar fracciones',
        'Archivo/viejo.md': 'de otro año',
        'Archivo/Cursos/Unidad 1/tarea.md': 'Ejercicios 1 a 10',
        'Cursos/Unidad 1/tarea.md': 'Ejercicios 1 a 10',
        'Clases/Unidad 1/tarea.md': 'Ejercicios 1 a 10',
      },
      'every folder name',
    );
  });

  test('a note edited on both computers while one was offline ends with both versions on both', async () => {
    await school.setOnline(false);
    await writeFile(home.at('Plan.md'), 'Repasar fracciones y decimales');
    await home.until(
      async () => (await cloudFiles())['Plan.md'] === 'Repasar fracciones y decimales',
      'the first edit in the cloud',
    );
    await writeFile(school.at('Plan.md'), 'Repasar fracciones con la guía');
    await school.setOnline(true);

    await school.until(
      async () => Object.keys(await notesOnDisk(school.notes)).some((path) => path.startsWith('Plan (')),
      'the copy of the other version',
    );
    const versions = (notes) =>
      Object.entries(notes)
        .filter(([path]) => path.startsWith('Plan'))
        .map(([, text]) => text)
        .sort();
    const both = ['Repasar fracciones con la guía', 'Repasar fracciones y decimales'];
    assert.deepEqual(versions(await notesOnDisk(school.notes)), both);
    await home.until(
      async () => JSON.stringify(versions(await notesOnDisk(home.notes))) === JSON.stringify(both),
      'both versions on the first computer',
    );
    assert.deepEqual(versions(await cloudFiles()), both);
    assert.ok(
      (await school.toasts()).some((toast) =>
        toast.startsWith('La nota cambió en los dos lugares. Se conservaron las dos versiones'),
      ),
      `the toasts: ${JSON.stringify(await school.toasts())}`,
    );
  });

  test('a note deleted on one computer while the other edited it offline comes back with the edit', async () => {
    await school.setOnline(false);
    await writeFile(school.at('Archivo/viejo.md'), 'de otro año, todavía sirve');
    await treeShows(home, home.at('Archivo/viejo.md'));
    await home.driver
      .actions({ async: true })
      .contextClick(await home.driver.findElement({ css: rowSelector(home.at('Archivo/viejo.md')) }))
      .perform();
    const item = await eventually(
      () =>
        home.driver.executeScript(
          'return [...document.querySelectorAll(".tree-menu [role=menuitem]")].find((b) => b.textContent === "Borrar nota…") ?? null',
        ),
      'the menu of the note',
    );
    await item.click();
    const erase = await eventually(
      () =>
        home.driver.executeScript(
          'return [...document.querySelectorAll(".delete-entry-dialog button")].find((b) => b.textContent === "Borrar") ?? null',
        ),
      'the confirmation',
    );
    await erase.click();
    await home.until(
      async () => !(await exists(home.at('Archivo/viejo.md'))) && !('Archivo/viejo.md' in (await cloudFiles())),
      'the delete in the cloud',
    );

    await school.setOnline(true);
    await school.until(
      async () => (await cloudFiles())['Archivo/viejo.md'] === 'de otro año, todavía sirve',
      'the edit in the cloud',
    );
    await home.until(
      async () => (await textOf(home.at('Archivo/viejo.md'))) === 'de otro año, todavía sirve',
      'the edit on the first computer',
    );
    assert.equal(await textOf(school.at('Archivo/viejo.md')), 'de otro año, todavía sirve');
  });

  test('a cloud file that is no note stays in the cloud, with one notice', async () => {
    const root = (await cloud.standin.rows('rq_folders')).find((folder) => folder.parent_id === null);
    await cloud.standin.addFile({
      createdBy: ids.teacherId,
      institutionId: ids.institutionId,
      folderId: root.id,
      name: 'informe.pdf',
      content: '%PDF-1.4',
    });
    const notice = 'Hay archivos en Corvela que no pertenecen a las notas ni sus adjuntos. Se conservaron en Corvela.';
    const told = async () => (await home.toasts()).filter((toast) => toast === notice).length;
    await home.until(async () => (await told()) > 0, 'the notice');
    // Three more passes tell nothing more.
    for (let pass = 0; pass < 3; pass++) {
      await home.syncNow();
      await new Promise((done) => setTimeout(done, 700));
    }
    assert.equal(await told(), 1);
    assert.equal(await exists(home.at('informe.pdf')), false);
    assert.equal((await cloudFiles())['informe.pdf'], '%PDF-1.4');
  });
});
