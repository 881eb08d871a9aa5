import assert from 'node:assert/strict';
import { rm, writeFile } from 'node:fs/promises';
import { after, before, describe, test } from 'node:test';
import { closeLikeUser, consoleProblems, invoke, startProgram } from './harness.mjs';

describe('the program under a driver', () => {
  let program;
  before(async () => { program = await startProgram(); });
  after(async () => { await program?.stop(); });

  test('the page loads from the embedded assets with no console errors', async () => {
    const { driver } = program;
    assert.equal(await driver.getCurrentUrl(), 'tessaro://localhost/');
    assert.equal(await driver.getTitle(), 'Corvela Tessaro');
    // The frame (or the update card before it) is what the page draws in its root.
    await driver.wait(async () => driver.executeScript('return document.querySelector("#root > *") !== null'), 10000);
    assert.deepEqual(consoleProblems(await program.output()), []);
  });

  test('the window opens at 1200 by 800 and stops shrinking at 720 by 480', async () => {
    const window = program.driver.manage().window();
    const opened = await window.getRect();
    assert.equal(opened.width, 1200);
    assert.equal(opened.height, 800);
    await window.setRect({ width: 300, height: 200 });
    const smallest = await window.getRect();
    assert.equal(smallest.width, 720);
    assert.equal(smallest.height, 480);
    await window.setRect({ width: 1200, height: 800 });
  });

  test('editor_native_accent answers through the bridge', async () => {
    assert.deepEqual(await invoke(program.driver, 'editor_native_accent', { accent: '#abc' }), { ok: true, value: null });
    assert.deepEqual(await invoke(program.driver, 'editor_native_accent', { accent: 'abc' }),
      { ok: false, error: 'El acento no es un color.' });
  });

  test('unknown commands and bad arguments get the bridge texts', async () => {
    assert.deepEqual(await invoke(program.driver, 'Editor_native_accent', {}),
      { ok: false, error: 'Command Editor_native_accent not found' });
    const missing = await invoke(program.driver, 'editor_native_accent', {});
    assert.equal(missing.error,
      'invalid args `accent` for command `editor_native_accent`: command editor_native_accent missing required key accent');
  });

  test('a file outside the scopes is refused', async () => {
    const read = await invoke(program.driver, 'plugin:fs|read_text_file', { path: '/etc/hostname' });
    assert.equal(read.ok, false);
    assert.match(read.error, /^forbidden path: /);
    const inside = await invoke(program.driver, 'plugin:fs|write_text_file', { path: `${program.home}/hola.md`, data: 'hola' });
    assert.deepEqual(inside, { ok: true, value: null });
    assert.deepEqual(await invoke(program.driver, 'plugin:fs|read_text_file', { path: `${program.home}/hola.md` }),
      { ok: true, value: 'hola' });
  });

  test('a call with a wrong invoke key is refused', async () => {
    const reply = await program.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.tessaro
         .postMessage(JSON.stringify({ key: '0'.repeat(32), cmd: 'editor_native_accent', args: { accent: '#abc' } }))
         .then((text) => done(JSON.parse(text)), (e) => done({ thrown: String(e) }));`);
    assert.deepEqual(reply, { err: 'invalid invoke key' });
  });

  test('closing the window ends the process with exit code 0', async () => {
    await closeLikeUser(program);
    assert.equal(await program.exitCode(), 0);
  });
});

describe('dialogs of the test build', () => {
  let program;
  const outside = `/tmp/tessaro-e2e-outside-${process.pid}.md`;
  before(async () => {
    await writeFile(outside, 'fuera de casa');
    program = await startProgram({ dialogs: [{ dialog: 'open', answer: outside }] });
  });
  after(async () => { await program?.stop(); await rm(outside, { force: true }); });

  test('a file chosen in the open dialog becomes readable, and only it', async () => {
    const { driver } = program;
    assert.equal((await invoke(driver, 'plugin:fs|read_text_file', { path: outside })).ok, false);
    const chosen = await invoke(driver, 'plugin:dialog|open', { title: 'Abrir nota', multiple: false });
    assert.deepEqual(chosen, { ok: true, value: outside });
    assert.deepEqual(await invoke(driver, 'plugin:fs|read_text_file', { path: outside }), { ok: true, value: 'fuera de casa' });
    assert.equal((await invoke(driver, 'plugin:fs|read_text_file', { path: '/tmp/otra.md' })).ok, false);
    const asked = await program.dialogsAsked();
    assert.equal(asked.length, 1);
    assert.equal(asked[0].dialog, 'open');
    assert.equal(asked[0].args.title, 'Abrir nota');
  });
});
