// The note editor in the real program, inside the frame: the two menus of a right-click, a
// pasted image written into the note's attachments folder and drawn, the "/" commands linking
// another note, and outlined lines copied and pasted through the system clipboard with their
// levels.
import assert from 'node:assert/strict';
import { mkdir, readFile, stat, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { clickInWindow, consoleProblems, eventually, solidPng, startProgram } from './harness.mjs';

const exists = (path) =>
  stat(path).then(
    () => true,
    () => false,
  );
const rowSelector = (path) => `.tree-row[title=${JSON.stringify(path)}]`;

describe('the note editor in the frame', () => {
  let program;
  let notes;
  let plan;
  before(async () => {
    program = await startProgram();
    notes = join(program.home, 'Notas');
    plan = join(notes, 'Plan.md');
    await mkdir(join(notes, 'Clases'), { recursive: true });
    await writeFile(plan, 'Plan de la semana');
    await writeFile(join(notes, 'Clases', 'Repaso.md'), 'Repaso general');
    for (const name of ['uno', 'dos']) {
      await writeFile(
        join(notes, `Larga ${name}.md`),
        Array.from({ length: 400 }, (_, i) => `${name} ${i + 1}`).join('\n'),
      );
    }
    await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: notes }]));
  });
  after(async () => {
    const output = await program?.output();
    await program?.stop();
    if (output !== undefined) assert.deepEqual(consoleProblems(output), []);
  });

  const script = (code, ...args) => program.driver.executeScript(code, ...args);
  const keys = () => program.driver.actions({ async: true });
  const noteOnDisk = () => readFile(plan, 'utf8');
  /** The lines of the editor as "level|text", the level from the line's outline class. */
  const editorLines = () =>
    script(
      'return [...document.querySelectorAll(".cm-content .cm-line")].map((l) => (l.className.match(/cm-indent-(\\d+)/)?.[1] ?? "0") + "|" + l.textContent)',
    );
  /** The cursor at the end of the note, the editor focused. */
  const toEnd = async () => {
    await script('document.querySelector(".cm-content").focus()');
    await keys().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
  };

  test('the notes folder is chosen and a note opened from the tree', async () => {
    const choose = await eventually(
      () =>
        script(
          'return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Elegir otra carpeta…") ?? null',
        ),
      'the first-run question',
      15000,
    );
    await choose.click();
    await eventually(() => script('return document.querySelector("[role=dialog]") === null'), 'the question to close');
    const row = await eventually(
      () => script(`return document.querySelector(${JSON.stringify(rowSelector(plan))})`),
      'the note in the tree',
    );
    await row.click();
    await eventually(
      async () => (await script('return document.querySelector(".cm-content")?.textContent')) === 'Plan de la semana',
      'the note in the editor',
    );
  });

  test('a right-click opens the quick menu, Shift and a right-click the radial menu', async () => {
    const { driver } = program;
    const content = await driver.findElement({ css: '.cm-content' });
    await keys().contextClick(content).perform();
    await eventually(() => script('return document.querySelector(".quick-menu") !== null'), 'the quick menu');
    assert.equal(await script('return document.querySelector(".radial-menu")'), null);
    const labels = await script(
      'return [...document.querySelectorAll(".quick-action")].map((b) => b.getAttribute("aria-label"))',
    );
    assert.deepEqual(labels.slice(0, 2), ['Nuevo check', 'Nueva píldora']);
    await keys().sendKeys(Key.ESCAPE).perform();
    await eventually(() => script('return document.querySelector(".quick-menu") === null'), 'the quick menu to close');

    const [x, y] = await script(
      'const r = arguments[0].getBoundingClientRect(); return [r.left + 20, r.top + 8]',
      content,
    );
    await clickInWindow(program, x, y, { button: 3, hold: ['Shift_L'] });
    await eventually(() => script('return document.querySelector(".radial-menu") !== null'), 'the radial menu');
    assert.equal(await script('return document.querySelector(".quick-menu")'), null);
    assert.deepEqual(
      await script('return [...document.querySelectorAll(".radial-sector")].map((s) => s.getAttribute("aria-label"))'),
      ['Enviar al tablero', 'Copiar todo', 'Dictar', 'Elegir micrófono'],
    );
    await keys().sendKeys(Key.ESCAPE).perform();
    await eventually(
      () => script('return document.querySelector(".radial-menu") === null'),
      'the radial menu to close',
    );
  });

  test('a pasted image lands as imagen-1.png in the attachments folder, with its Markdown, and is drawn', async () => {
    await toEnd();
    await keys().sendKeys(Key.ENTER).perform();
    const png = solidPng(40, 30);
    // A paste as the system delivers one, with the image as a file of the clipboard's data.
    await script(
      `const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], 'captura.png', { type: 'image/png' }));
      document.querySelector('.cm-content').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));`,
      png.toString('base64'),
    );
    const image = join(notes, 'Plan_files', 'imagen-1.png');
    await eventually(() => exists(image), 'the image file');
    assert.deepEqual(await readFile(image), png);
    await eventually(
      async () => /^Plan de la semana\n!\[[^\]]*\]\(Plan_files\/imagen-1\.png\)\s*$/.test(await noteOnDisk()),
      'the image Markdown in the note on disk',
      15000,
    );
    const drawn = await eventually(
      () =>
        script(
          'const img = document.querySelector(".cm-content .cm-note-image-picture"); return img && img.complete && img.naturalWidth > 0 ? [img.naturalWidth, img.naturalHeight] : null',
        ),
      'the image drawn in the note',
    );
    assert.deepEqual(drawn, [40, 30]);
  });

  test('"/" offers the two commands, and "note" links another note', async () => {
    await toEnd();
    await keys().sendKeys(Key.ENTER, '/').perform();
    const offered = () =>
      script(
        'const list = document.querySelector(".cm-tooltip-autocomplete"); return list ? [...list.querySelectorAll(".cm-completionLabel")].map((l) => l.textContent) : null',
      );
    assert.deepEqual(await eventually(offered, 'the command list'), ['/file', '/note']);
    await keys().sendKeys('no').perform();
    await eventually(async () => (await offered())?.join() === '/note', 'the list narrowed to /note');
    await keys().sendKeys(Key.ENTER).perform();
    const option = await eventually(
      () =>
        script(
          'return [...document.querySelectorAll(".slash-modal [role=option]")].find((o) => o.textContent.includes("Repaso")) ?? null',
        ),
      'the other note in the note dialog',
    );
    await option.click();
    await eventually(() => script('return document.querySelector(".slash-modal") === null'), 'the dialog to close');
    await eventually(
      async () => (await noteOnDisk()).endsWith('\n[Repaso.md](Clases/Repaso.md)'),
      'the link in the note on disk',
      15000,
    );
  });

  test('outlined lines copied and pasted keep their levels', async () => {
    await toEnd();
    await keys().sendKeys(Key.ENTER, 'uno', Key.ENTER, 'dos', Key.ENTER, 'tres').perform();
    // "dos" one level in, "tres" two.
    await keys().sendKeys(Key.HOME, Key.TAB, Key.TAB, Key.ARROW_UP, Key.HOME, Key.TAB).perform();
    const before = await eventually(async () => {
      const lines = await editorLines();
      return lines.at(-2) === '1|dos' && lines.at(-1) === '2|tres' ? lines : null;
    }, 'the levels of the typed lines');

    // Both whole lines: from the start of "dos" to the end of "tres".
    await keys()
      .sendKeys(Key.HOME)
      .keyDown(Key.SHIFT)
      .sendKeys(Key.ARROW_DOWN, Key.END)
      .keyUp(Key.SHIFT)
      .keyDown(Key.CONTROL)
      .sendKeys('c')
      .keyUp(Key.CONTROL)
      .perform();
    await toEnd();
    await keys()
      .sendKeys(Key.ENTER)
      .keyDown(Key.SHIFT)
      .sendKeys(Key.TAB, Key.TAB)
      .keyUp(Key.SHIFT)
      .keyDown(Key.CONTROL)
      .sendKeys('v')
      .keyUp(Key.CONTROL)
      .perform();
    const after = await eventually(async () => {
      const lines = await editorLines();
      return lines.length === before.length + 2 ? lines : null;
    }, 'the pasted lines');
    assert.deepEqual(after.slice(-2), ['1|dos', '2|tres']);
    await eventually(
      async () => (await noteOnDisk()).endsWith('uno\ndos\ntres\ndos\ntres'),
      'the pasted lines on disk',
      15000,
    );
  });

  test('each note opens at its top with the focus and its own selection, also after a note scrolled down', async () => {
    // The note shown: its first line, the cursor, the scroller's place and whether it has the focus.
    const shown = () =>
      script(`
      const content = document.querySelector(".cm-content");
      const view = content?.cmTile?.root?.view ?? content?.cmView?.rootView?.view;
      if (!view) return null;
      return { first: view.state.doc.line(1).text, head: view.state.selection.main.head, length: view.state.doc.length,
        top: view.scrollDOM.scrollTop, focused: view.hasFocus };`);
    const open = async (name) => {
      const row = await eventually(
        () => script(`return document.querySelector(${JSON.stringify(rowSelector(join(notes, name)))})`),
        name,
      );
      await row.click();
      const first = name === 'Larga uno.md' ? 'uno 1' : 'dos 1';
      return eventually(async () => {
        const now = await shown();
        return now?.first === first && now.focused ? now : null;
      }, `${name} in the editor with the focus`);
    };
    const frames = () =>
      program.driver.executeAsyncScript('requestAnimationFrame(() => requestAnimationFrame(arguments[0]))');

    const first = await open('Larga uno.md');
    assert.equal(first.top, 0);
    await keys().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
    const scrolled = await eventually(async () => {
      const now = await shown();
      return now.head === now.length && now.top > 1000 ? now : null;
    }, 'the end of the first note in view');

    for (const name of ['Larga dos.md', 'Larga uno.md']) {
      await open(name);
      await frames();
      const now = await shown();
      assert.equal(now.top, 0, `${name} at its top`);
      assert.equal(now.head, name === 'Larga uno.md' ? scrolled.head : 0, `${name} with its own cursor`);
    }
  });
});
