import assert from 'node:assert/strict';
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { clickInWindow, closeLikeUser, consoleProblems, eventually, invoke, startProgram } from './harness.mjs';

describe('the program under a driver', () => {
  let program;
  before(async () => {
    program = await startProgram();
  });
  after(async () => {
    await program?.stop();
  });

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
    assert.deepEqual(await invoke(program.driver, 'editor_native_accent', { accent: '#abc' }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await invoke(program.driver, 'editor_native_accent', { accent: 'abc' }), {
      ok: false,
      error: 'El acento no es un color.',
    });
  });

  test('the page paints in software or composited as it asks, and goes on drawing', async () => {
    for (const value of [true, false, true, false]) {
      assert.deepEqual(await invoke(program.driver, 'plugin:window|set_compositing', { value }), {
        ok: true,
        value: null,
      });
    }
    assert.deepEqual(await invoke(program.driver, 'plugin:window|set_compositing', { value: 'true' }), {
      ok: false,
      error: 'argument `value` must be a boolean',
    });
    assert.equal(
      await program.driver.executeAsyncScript(
        'requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]("drawn")))',
      ),
      'drawn',
    );
  });

  test('unknown commands and bad arguments get the bridge texts', async () => {
    assert.deepEqual(await invoke(program.driver, 'Editor_native_accent', {}), {
      ok: false,
      error: 'Command Editor_native_accent not found',
    });
    const missing = await invoke(program.driver, 'editor_native_accent', {});
    assert.equal(
      missing.error,
      'invalid args `accent` for command `editor_native_accent`: command editor_native_accent missing required key accent',
    );
  });

  test('a file outside the scopes is refused', async () => {
    const read = await invoke(program.driver, 'plugin:fs|read_text_file', { path: '/etc/hostname' });
    assert.equal(read.ok, false);
    assert.match(read.error, /^forbidden path: /);
    const inside = await invoke(program.driver, 'plugin:fs|write_text_file', {
      path: `${program.home}/hola.md`,
      data: 'hola',
    });
    assert.deepEqual(inside, { ok: true, value: null });
    assert.deepEqual(await invoke(program.driver, 'plugin:fs|read_text_file', { path: `${program.home}/hola.md` }), {
      ok: true,
      value: 'hola',
    });
  });

  test('a text read through the bridge arrives whole, whatever it holds', async () => {
    // A leading mark or brace, NUL, quotes, a line separator and a byte that is not UTF-8.
    const bytes = Buffer.concat([
      Buffer.from('={"ok":1}\0 "ñ" \\ \u2028 😀\n'),
      Buffer.from([0xff]),
      Buffer.from('fin'),
    ]);
    await writeFile(join(program.home, 'rara.md'), bytes);
    assert.deepEqual(await invoke(program.driver, 'plugin:fs|read_text_file', { path: `${program.home}/rara.md` }), {
      ok: true,
      value: '={"ok":1}\0 "ñ" \\ \u2028 😀\n\uFFFDfin',
    });
  });

  test('a call with a wrong invoke key is refused', async () => {
    const reply = await program.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.tessaro
         .postMessage(JSON.stringify({ key: '0'.repeat(32), cmd: 'editor_native_accent', args: { accent: '#abc' } }))
         .then((text) => done(JSON.parse(text)), (e) => done({ thrown: String(e) }));`,
    );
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
  after(async () => {
    await program?.stop();
    await rm(outside, { force: true });
  });

  test('a file chosen in the open dialog becomes readable, and only it', async () => {
    const { driver } = program;
    assert.equal((await invoke(driver, 'plugin:fs|read_text_file', { path: outside })).ok, false);
    const chosen = await invoke(driver, 'plugin:dialog|open', { title: 'Abrir nota', multiple: false });
    assert.deepEqual(chosen, { ok: true, value: outside });
    assert.deepEqual(await invoke(driver, 'plugin:fs|read_text_file', { path: outside }), {
      ok: true,
      value: 'fuera de casa',
    });
    assert.equal((await invoke(driver, 'plugin:fs|read_text_file', { path: '/tmp/otra.md' })).ok, false);
    const asked = await program.dialogsAsked();
    assert.equal(asked.length, 1);
    assert.equal(asked[0].dialog, 'open');
    assert.equal(asked[0].args.title, 'Abrir nota');
  });
});

// A stand-in for the system browser: the default handler of http and https addresses (and an
// xdg-open on PATH), both writing every address they are given into one file.
async function fakeBrowserHome() {
  const home = await mkdtemp(join(tmpdir(), 'tessaro-e2e-browser-'));
  const bin = join(home, 'bin');
  const opened = join(home, 'opened.txt');
  await mkdir(bin);
  await mkdir(join(home, '.local', 'share', 'applications'), { recursive: true });
  await mkdir(join(home, '.config'), { recursive: true });
  const browser = join(bin, 'fake-browser');
  await writeFile(browser, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${opened}'\n`);
  await chmod(browser, 0o755);
  await writeFile(join(bin, 'xdg-open'), `#!/bin/sh\nexec '${browser}' "$@"\n`);
  await chmod(join(bin, 'xdg-open'), 0o755);
  await writeFile(
    join(home, '.local', 'share', 'applications', 'fake-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${browser} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n',
  );
  await writeFile(
    join(home, '.config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\nx-scheme-handler/https=fake-browser.desktop\n',
  );
  return {
    home,
    bin,
    async opened() {
      try {
        return (await readFile(opened, 'utf8')).split('\n').filter(Boolean);
      } catch {
        return [];
      }
    },
  };
}

describe('web addresses and hostile page input', () => {
  let program;
  let browser;
  before(async () => {
    browser = await fakeBrowserHome();
    program = await startProgram({ home: browser.home, env: { PATH: `${browser.bin}:${process.env.PATH}` } });
    await program.driver.wait(
      async () => program.driver.executeScript('return document.querySelector("#root > *") !== null'),
      15000,
    );
  });
  after(async () => {
    await program?.stop();
    await rm(browser.home, { recursive: true, force: true });
  });

  // A link the test clicks with real X input, fixed above the page; answers the point at its middle.
  async function linkAt(driver, top, href) {
    return driver.executeScript(
      `const a = document.createElement('a');
      a.href = arguments[0];
      a.textContent = arguments[0];
      a.style.cssText = 'position:fixed;left:300px;top:' + arguments[1] + 'px;z-index:99999;background:#fff;padding:8px';
      document.body.appendChild(a);
      const box = a.getBoundingClientRect();
      return [box.left + box.width / 2, box.top + box.height / 2];`,
      href,
      top,
    );
  }

  test('only a navigation the user started opens the system browser', async () => {
    const { driver } = program;
    // Each started by a timer well after the driver's call, so no user gesture can be carried
    // over, and a second apart, so that none cancels another before the shell decides on it.
    await driver.executeScript(`window.__scriptedTried = 0;
      setTimeout(() => { location.href = 'https://example.invalid/location'; window.__scriptedTried++; }, 1500);
      setTimeout(() => {
        const form = document.createElement('form');
        form.method = 'get';
        form.action = 'https://example.invalid/form';
        document.body.appendChild(form);
        form.submit();
        window.__scriptedTried++;
      }, 2500);
      setTimeout(() => {
        const refresh = document.createElement('meta');
        refresh.httpEquiv = 'refresh';
        refresh.content = '0;url=https://example.invalid/refresh';
        document.head.appendChild(refresh);
        window.__scriptedTried++;
      }, 3500);`);
    await eventually(() => driver.executeScript('return window.__scriptedTried === 3'), 'the scripted navigations');
    await new Promise((r) => setTimeout(r, 1500));
    // The user's plain click on a plain web link, with real X input (a driver's click is no input
    // of the window's): the browser gets that address, and the page stays.
    const [x, y] = await linkAt(driver, 240, 'https://example.invalid/click');
    await clickInWindow(program, x, y);
    await eventually(async () => (await browser.opened()).length > 0, 'the clicked address to reach the browser');
    await new Promise((r) => setTimeout(r, 2000));
    assert.deepEqual(await browser.opened(), ['https://example.invalid/click']);
    assert.equal(await driver.getCurrentUrl(), 'tessaro://localhost/');
  });

  test('a page script alone opens nothing, and a Ctrl-click of the user still does', async () => {
    const { driver } = program;
    const before = (await browser.opened()).length;
    // The opener's listener must not act on a click a script dispatches, nor on a.click() of a
    // link that asks for a new window; the opener command itself needs a press of the user's.
    const direct = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      const dispatched = document.createElement('a');
      dispatched.href = 'https://example.invalid/dispatched';
      document.body.appendChild(dispatched);
      dispatched.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true, ctrlKey: true }));
      const blank = document.createElement('a');
      blank.href = 'https://example.invalid/blank';
      blank.target = '_blank';
      document.body.appendChild(blank);
      blank.click();
      window.__TESSARO_INTERNALS__.invoke('plugin:opener|open_url', { url: 'https://example.invalid/direct' })
        .then(() => done('opened'), (error) => done(String(error)));`);
    // The user's Ctrl-click after them is what the browser gets; the wait after it leaves time for
    // any launch of theirs to show.
    const [x, y] = await linkAt(driver, 300, 'https://example.invalid/ctrl');
    await clickInWindow(program, x, y, { hold: ['Control_L'] });
    await eventually(
      async () => (await browser.opened()).length > before,
      'the Ctrl-clicked address to reach the browser',
    );
    await new Promise((r) => setTimeout(r, 2000));
    assert.deepEqual((await browser.opened()).slice(before), ['https://example.invalid/ctrl']);
    assert.match(direct, /without a press of the user's in the window/);
  });

  test('an argument nested deeper than the limit is refused and the program goes on', async () => {
    const reply = await program.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       let payload = 1;
       // Deep enough for the limit, shallow enough for the page's own JSON.stringify.
       for (let i = 0; i < 3000; i++) payload = [payload];
       window.__TESSARO_INTERNALS__.invoke('plugin:event|emit', { event: 'e2e', payload })
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    );
    assert.deepEqual(reply, {
      ok: false,
      error: 'invalid args `payload` for command `plugin:event|emit`: nested deeper than 256 levels',
    });
    assert.deepEqual(await invoke(program.driver, 'editor_native_accent', { accent: '#abc' }), {
      ok: true,
      value: null,
    });
  });
});
