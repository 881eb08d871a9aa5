// The built page in a real browser engine: Debian's Chromium driven by playwright-core, the page
// served from dist/ on a loopback port. Outside the desktop shell the page keeps its documents in
// local storage, which is where the test reads what reached the store.
import assert from 'node:assert/strict';
import { createReadStream } from 'node:fs';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, extname, join, resolve, sep } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { eventually, scaledLimit, solidPng } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const dist = resolve(here, '..', '..', 'dist');
const snapshotKey = 'corvela_editor_tabs';

const mediaTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
};

/** Serves dist/ on 127.0.0.1; answers the server and its base address. */
async function serveDist() {
  const server = createServer(async (request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const relative = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = resolve(dist, '.' + relative);
    if (file !== dist && !file.startsWith(dist + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      if (!(await stat(file)).isFile()) throw new Error('not a file');
    } catch {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': mediaTypes[extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { server, base: `http://127.0.0.1:${server.address().port}` };
}

/**
 * Plays the desktop shell inside the page before its scripts run: a file service over the given
 * files (texts, or bytes in base64) and harmless answers to the window registry, so that the
 * page behaves as in the program's main window. Written files land in `window.__shellFiles`.
 */
function installPageShell(files) {
  const stored = new Map(Object.entries(files));
  window.__shellFiles = stored;
  const missing = 'No such file or directory (os error 2)';
  const answers = {
    'plugin:fs|exists': ({ path }) => stored.has(path),
    'plugin:fs|read_text_file': ({ path }) => {
      if (!stored.has(path)) throw missing;
      return stored.get(path).text;
    },
    'plugin:fs|read_file': ({ path }) => {
      if (!stored.has(path)) throw missing;
      return stored.get(path).base64;
    },
    'plugin:fs|write_text_file': ({ path, data }) => void stored.set(path, { text: data }),
    'plugin:fs|read_dir': () => [],
    'plugin:path|resolve_directory': () => '/home/ana',
    editor_ventana_abiertas: () => [],
    editor_ventana_ajenas: () => [],
    editor_ventana_reclamar: () => 'aqui',
    editor_ventana_tomar: () => true,
    editor_opened_files: () => [],
    editor_ventana_otras: () => 0,
    'plugin:window|is_focused': () => true,
  };
  const internals = {
    metadata: { currentWindow: { label: 'main' } },
    invoke: async (cmd, args = {}) => (answers[cmd] ? answers[cmd](args) : null),
    listen: () => () => {},
  };
  Object.defineProperty(window, '__TESSARO_INTERNALS__', { value: internals });
}

describe('the note editor in Chromium', () => {
  let served;
  let profile;
  let context;
  let page;
  const problems = [];

  before(async () => {
    served = await serveDist();
    profile = await mkdtemp(join(tmpdir(), 'tessaro-chromium-'));
    context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
      viewport: { width: 1200, height: 800 },
    });
    page = context.pages()[0] ?? (await context.newPage());
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('console', (message) => {
      // A missing file is reported below with its address.
      if (message.type() === 'error' && !message.text().startsWith('Failed to load resource'))
        problems.push(message.text());
    });
    page.on('response', (response) => {
      if (response.status() >= 400) problems.push(`${response.status()} ${response.url()}`);
    });
    await page.goto(`${served.base}/index.html`);
    await page.waitForSelector('.cm-host .cm-content', { timeout: scaledLimit(15000) });
  });

  after(async () => {
    await context?.close();
    await new Promise((done) => (served ? served.server.close(done) : done()));
    if (profile) await rm(profile, { recursive: true, force: true });
  });

  const lines = () =>
    page.$$eval('.cm-content .cm-line', (elements) =>
      elements.map((line) => ({ text: line.textContent, classes: line.className })),
    );

  /**
   * A new page that starts from a snapshot holding one note, as if the page had been left with
   * it; with `files`, inside the page's stand-in of the desktop shell.
   */
  async function openNote({
    content,
    path = null,
    files = null,
    viewport = { width: 1200, height: 800 },
    init = null,
  }) {
    await page.close();
    page = await context.newPage();
    await page.setViewportSize(viewport);
    page.on('pageerror', (error) => problems.push(error.message));
    if (files) await page.addInitScript(installPageShell, files);
    if (init) await page.addInitScript(init);
    await page.addInitScript(
      ([key, content, path]) => {
        localStorage.setItem('corvela_editor_carpeta_elegida', 'elegida');
        localStorage.setItem(
          key,
          JSON.stringify({
            vaultPath: null,
            sidebarOpen: false,
            activeTabId: 'nota',
            tabs: [
              {
                id: 'nota',
                path,
                title: 'Nota',
                content,
                dirty: path === null,
                indentModelVersion: 3,
                indentLevels: [],
              },
            ],
            layoutsByPath: {},
          }),
        );
      },
      [snapshotKey, content, path],
    );
    await page.goto(`${served.base}/index.html`);
    await page.waitForSelector('.cm-content .cm-line', { timeout: scaledLimit(15000) });
  }
  const snapshot = () => page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), snapshotKey);

  /** Clicks a fold marker; answers the first line once folded (its text without "…", its height) and the line height. */
  async function foldFirstLine(toggle) {
    await toggle.click();
    const folded = await eventually(
      async () =>
        page.evaluate(() => {
          const line = document.querySelector('.cm-content .cm-line');
          return line.querySelector('.cm-foldPlaceholder-line')
            ? { text: line.textContent.replace(/…$/, ''), height: line.getBoundingClientRect().height }
            : null;
        }),
      'the folded line',
    );
    const lineHeight = await page.evaluate(() =>
      parseFloat(getComputedStyle(document.querySelector('.cm-content .cm-line')).lineHeight),
    );
    return { ...folded, lineHeight };
  }

  test('typing, Enter in a task list, Tab and a pill reach the store and fold on a header click', async () => {
    await page.click('.cm-content');
    await page.keyboard.type('Lista');
    await page.keyboard.press('Tab');
    assert.match((await lines())[0].classes, /\bcm-indent-1\b/, 'Tab raised the plain line to level 1');

    await page.keyboard.press('Enter');
    await page.keyboard.type('- [ ] pan');
    await page.keyboard.press('Enter');
    await page.keyboard.type('leche');
    assert.equal(await page.locator('.cm-content .cm-task-checkbox').count(), 2, 'Enter continued the task list');

    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type(':::pill [ ] Compras');
    await page.keyboard.press('Enter');
    await page.keyboard.type('pan');

    const expected = 'Lista\n- [ ] pan\n- [ ] leche\n:::pill [ ] Compras\n  pan';
    const stored = await eventually(async () => {
      const snap = await snapshot();
      return snap?.tabs?.[0]?.content === expected ? snap : null;
    }, 'the snapshot with the typed text');
    const tab = stored.tabs[0];
    assert.equal(tab.dirty, true);
    assert.equal(tab.indentModelVersion, 3);
    const starts = [0, 6, 16, 28, 48];
    assert.deepEqual(
      tab.indentLevels,
      starts.map((from) => ({ from, level: 1 })),
      'every new line kept the level of the line it came from',
    );

    const shown = await lines();
    assert.deepEqual(
      shown.map((line) => /cm-pill-(header|body)/.exec(line.classes)?.[1] ?? null),
      [null, null, null, 'header', 'body'],
    );
    assert.equal(shown[3].text, 'Compras');

    const header = await page.locator('.cm-line.cm-pill-header').boundingBox();
    await page.mouse.click(header.x + header.width * 0.6, header.y + header.height / 2);
    await eventually(async () => (await lines()).length === 4, 'the pill body to fold away');
    assert.match((await lines())[3].classes, /\bcm-pill-collapsed\b/);
    assert.equal(
      await page.locator('.cm-pill-stats').getAttribute('aria-label'),
      '1 línea, 0 checks vacíos, 0 checks llenos',
    );

    await page.mouse.click(header.x + header.width * 0.6, header.y + header.height / 2);
    await eventually(async () => (await lines()).length === 5, 'the pill body to come back');
    assert.equal((await snapshot()).tabs[0].content, expected, 'folding is editor state only');
    assert.deepEqual(problems, []);
  });

  test('focusing the editor draws no ring and leaves its outline as it was; a focused control shows the ring', async () => {
    await openNote({ content: 'Una nota\ncon dos líneas' });
    const outline = (selector) =>
      page.evaluate((selector) => {
        const element = document.querySelector(selector);
        const style = getComputedStyle(element);
        return {
          focused: document.activeElement === element,
          ring: `${style.outlineStyle} ${style.outlineWidth} ${style.outlineOffset} ${style.outlineColor}`,
        };
      }, selector);
    // Focused by script after typing, as the editor takes the focus back: it then matches
    // :focus-visible.
    await page.click('.cm-content');
    await page.keyboard.press('End');
    await page.evaluate(() => document.activeElement.blur());
    const blurred = await outline('.cm-content');
    await page.evaluate(() => document.querySelector('.cm-content').focus());
    const focused = await outline('.cm-content');
    assert.equal(focused.focused, true);
    assert.equal(await page.evaluate(() => document.activeElement.matches(':focus-visible')), true);
    // Any outline property that changed with the focus would have the engine repaint the whole text.
    assert.equal(focused.ring, blurred.ring, 'the same outline with and without the focus');
    assert.match(focused.ring, /^none /);
    // A control of no view of its own, so only the page's own ring applies.
    const control = await page.evaluate(() => {
      const button = document.body.appendChild(document.createElement('button'));
      button.focus();
      const style = getComputedStyle(button);
      return {
        matches: button.matches(':focus-visible'),
        ring: `${style.outlineStyle} ${style.outlineWidth} ${style.outlineOffset}`,
      };
    });
    if (control.matches) assert.equal(control.ring, 'solid 2px 2px');
    else assert.fail('a button focused right after typing should show the keyboard focus ring');
  });

  test('the theme lays out sizes, outline indents and hanging indents as designed', async () => {
    const note = [
      'nivel tres',
      '### Título',
      '- un punto de lista con un texto lo bastante largo para que la línea se parta en dos renglones o más en el editor, y todavía un poco más de texto para estar seguros',
      '- [x] hecha',
    ].join('\n');
    // A page that is closed keeps its own snapshot, so the note is put in place by a new page
    // before its scripts run: it then starts from this snapshot as from one it left earlier.
    await page.close();
    page = await context.newPage();
    page.on('pageerror', (error) => problems.push(error.message));
    await page.addInitScript(
      ([key, content]) => {
        localStorage.setItem(
          key,
          JSON.stringify({
            vaultPath: null,
            sidebarOpen: false,
            activeTabId: 'tema',
            tabs: [
              {
                id: 'tema',
                path: null,
                title: 'Sin título',
                content,
                dirty: true,
                indentModelVersion: 3,
                indentLevels: [{ from: 0, level: 3 }],
              },
            ],
            layoutsByPath: {},
          }),
        );
      },
      [snapshotKey, note],
    );
    await page.goto(`${served.base}/index.html`);
    await page.waitForSelector('.cm-line.cm-heading-3', { timeout: scaledLimit(15000) });
    const measured = await page.evaluate(() => {
      const content = document.querySelector('.cm-content');
      const lines = [...content.querySelectorAll('.cm-line')];
      const probe = document.createElement('span');
      probe.style.cssText = 'position:absolute;visibility:hidden;width:10ch';
      content.append(probe);
      const ch = probe.getBoundingClientRect().width / 10;
      probe.remove();
      const textLeft = (line) => {
        const range = document.createRange();
        const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (node.textContent.trim() === '' || node.parentElement.closest('.cm-hanging-prefix')) continue;
          range.setStart(node, 0);
          range.setEnd(node, 1);
          return range.getClientRects()[0];
        }
        return null;
      };
      // The left edge of the first character of each visual line of a wrapped line.
      const visualStarts = (line) => {
        const starts = [];
        const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
        let top = null;
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          if (node.parentElement.closest('.cm-hanging-prefix')) continue;
          for (let i = 0; i < node.length; i++) {
            const range = document.createRange();
            range.setStart(node, i);
            range.setEnd(node, i + 1);
            const rect = range.getClientRects()[0];
            if (rect && (top === null || rect.top > top + 2)) {
              starts.push(rect.left);
              top = rect.top;
            }
          }
        }
        return starts;
      };
      const contentLeft = content.getBoundingClientRect().left + parseFloat(getComputedStyle(content).paddingLeft);
      const style = getComputedStyle(content);
      const gutterRow = document.querySelector('.cm-lineNumbers .cm-gutterElement:not([style*="hidden"])');
      const task = lines[3].querySelector('.cm-task-completed-text');
      return {
        fontSize: style.fontSize,
        lineHeight: style.lineHeight,
        gutterLineHeight: getComputedStyle(gutterRow).lineHeight,
        ch,
        levelThree: textLeft(lines[0]).left - contentLeft,
        contentLeft,
        listStarts: visualStarts(lines[2]),
        taskDecoration: getComputedStyle(task).textDecorationLine,
      };
    });
    assert.equal(measured.fontSize, '15px');
    assert.equal(measured.lineHeight, '25.5px');
    assert.equal(measured.gutterLineHeight, '25.5px');
    assert.ok(
      Math.abs(measured.levelThree - (6 * measured.ch + 2)) < 0.5,
      `level 3 starts at ${measured.levelThree}px`,
    );
    assert.ok(measured.listStarts.length >= 2, 'the list item wraps');
    assert.ok(
      Math.abs(measured.listStarts[1] - measured.listStarts[0]) < 0.5,
      'the wrapped item continues under its text',
    );
    assert.equal(measured.taskDecoration, 'none', 'a finished task is dimmed, not struck through');

    await page.evaluate(() => document.documentElement.style.setProperty('--heading-3-scale', '1.5'));
    const heading = await page.evaluate(() => {
      const line = document.querySelector('.cm-line.cm-heading-3');
      const content = document.querySelector('.cm-content');
      const contentLeft = content.getBoundingClientRect().left + parseFloat(getComputedStyle(content).paddingLeft);
      return {
        fontSize: getComputedStyle(line).fontSize,
        start: line.getBoundingClientRect().left + parseFloat(getComputedStyle(line).paddingLeft) - contentLeft,
      };
    });
    assert.equal(heading.fontSize, '22.5px');
    assert.ok(
      Math.abs(heading.start - (4 * measured.ch + 2)) < 0.5,
      `the level-3 heading starts at ${heading.start}px`,
    );
    assert.deepEqual(problems, []);
  });

  test('a wrapped line folds after its first visual line, and the fold follows the width', async () => {
    const long =
      'Una línea muy larga de texto que sigue y sigue para que el editor la parta en varios renglones cuando la ventana es angosta, y un poco más de texto al final';
    await openNote({ content: `${long}\n\nfin`, viewport: { width: 900, height: 700 } });
    const first = () =>
      page.evaluate(() => {
        const line = document.querySelector('.cm-content .cm-line');
        const marker = line.querySelector('.cm-foldPlaceholder-line');
        return {
          text: line.textContent,
          height: line.getBoundingClientRect().height,
          marker: marker ? marker.getBoundingClientRect().right : null,
        };
      });
    const lineHeight = await page.evaluate(() =>
      parseFloat(getComputedStyle(document.querySelector('.cm-content .cm-line')).lineHeight),
    );
    assert.ok((await first()).height > 1.5 * lineHeight, 'the line wraps');
    const toggle = page.locator('.cm-foldGutter .cm-fold-toggle--open').first();
    await eventually(async () => (await toggle.count()) === 1, 'the fold marker of the wrapped line');
    await toggle.click();

    const narrow = await eventually(async () => {
      const shown = await first();
      return shown.marker !== null ? shown : null;
    }, 'the folded line with its marker');
    assert.ok(narrow.height < 1.5 * lineHeight, `the folded line shows one visual line (${narrow.height}px)`);
    assert.ok(long.startsWith(narrow.text.replace(/…$/, '')), 'the fold keeps the start of the line');

    await page.setViewportSize({ width: 1300, height: 700 });
    const wide = await eventually(async () => {
      const shown = await first();
      return shown.marker !== null && shown.marker > narrow.marker + 100 ? shown : null;
    }, 'the marker to move right on a wider window');
    assert.ok(wide.height < 1.5 * lineHeight, 'still one visual line');
    assert.ok(wide.text.length > narrow.text.length, 'more of the line shows');

    await page.setViewportSize({ width: 2400, height: 700 });
    const whole = await eventually(async () => {
      const shown = await first();
      return shown.marker === null ? shown : null;
    }, 'the fold to go once the whole line fits');
    assert.equal(whole.text, long);
    assert.equal((await snapshot()).tabs[0].content, `${long}\n\nfin`, 'folds are editor state only');
    assert.deepEqual(problems, []);
  });

  // Typing keeps a wrapped line's fold start in the state while the line is measured again: the
  // fold that the marker asks for right after the keys must already start inside the typed
  // line's first visual line, so that fitting the fold only moves it forward, never back.
  test('a fold asked for right after typing into a wrapped line starts where the line now wraps', async () => {
    const long =
      'Una línea muy larga de texto que sigue y sigue para que el editor la parta en varios renglones cuando la ventana es angosta, y un poco más de texto al final';
    await openNote({ content: `${long}\n\nfin`, viewport: { width: 900, height: 700 } });
    const toggle = page.locator('.cm-foldGutter .cm-fold-toggle--open').first();
    await eventually(async () => (await toggle.count()) === 1, 'the fold marker of the wrapped line');
    await page
      .locator('.cm-content .cm-line')
      .first()
      .click({ position: { x: 2, y: 4 } });
    await page.keyboard.press('Home');
    const added = 'Palabras nuevas al principio ';
    await page.keyboard.type(added);
    await eventually(async () => (await lines())[0].text.startsWith(added), 'the typed words');
    // The folds the editor is asked for, in order.
    await page.evaluate(() => {
      const content = document.querySelector('.cm-content');
      const view = content.cmTile?.root?.view ?? content.cmView?.rootView?.view;
      const dispatch = view.dispatch.bind(view);
      window.__foldsAsked = [];
      view.dispatch = (...specs) => {
        for (const spec of specs) {
          for (const effect of [spec.effects ?? []].flat()) {
            if (effect.value && typeof effect.value.from === 'number' && typeof effect.value.to === 'number')
              window.__foldsAsked.push(effect.value.from);
          }
        }
        return dispatch(...specs);
      };
    });
    const { lineHeight, ...folded } = await foldFirstLine(toggle);
    assert.ok(folded.height < 1.5 * lineHeight, 'the folded line shows one visual line');
    assert.ok(folded.text.startsWith(added));
    const [first] = await page.evaluate(() => window.__foldsAsked);
    assert.ok(
      first > added.length && first <= folded.text.length,
      `the first fold asked for starts at ${first}, inside the first visual line (${folded.text.length})`,
    );
    assert.deepEqual(problems, []);
  });

  // The first measure of a new view already sees the layout that the library has just measured:
  // finding where each wrapped line's first visual line ends is slow, and is done once per line.
  test('a new view finds where each wrapped line first wraps once', async () => {
    const long = (n) =>
      `Línea ${n}, muy larga, con texto que sigue y sigue para que el editor la parta en varios renglones cuando la ventana es angosta`;
    const content = [long(1), '', 'corta', '', long(2), '', long(3), '', 'fin'].join('\n');
    await openNote({
      content,
      viewport: { width: 900, height: 700 },
      // Counts, from the moment the view is in the page, where the first visual end of a line is asked.
      init: () => {
        window.__visualEndsAsked = [];
        const watch = new MutationObserver(() => {
          const content = document.querySelector('.cm-content');
          const view = content?.cmTile?.root?.view ?? content?.cmView?.rootView?.view;
          if (!view) return;
          watch.disconnect();
          const move = view.moveToLineBoundary.bind(view);
          view.moveToLineBoundary = (start, forward, includeWrap) => {
            if (forward && includeWrap) window.__visualEndsAsked.push(start.head);
            return move(start, forward, includeWrap);
          };
        });
        watch.observe(document, { childList: true, subtree: true });
      },
    });
    const toggles = page.locator('.cm-foldGutter .cm-fold-toggle--open');
    await eventually(async () => (await toggles.count()) === 3, 'the fold markers of the three wrapped lines');
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const starts = [long(1), long(2), long(3)].map((line) => content.indexOf(line));
    const asked = await page.evaluate(() => window.__visualEndsAsked);
    assert.deepEqual(
      [...asked].sort((a, b) => a - b),
      starts,
    );

    // A taller window changes the sizes the library reports, but no line's width or height.
    const frames = () =>
      page.evaluate(
        () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)))),
      );
    await page.evaluate(() => {
      window.__visualEndsAsked = [];
    });
    await page.setViewportSize({ width: 900, height: 760 });
    await frames();
    await frames();
    assert.deepEqual(
      await page.evaluate(() => window.__visualEndsAsked),
      [],
      'a change of height alone measures no line again',
    );
    await page.setViewportSize({ width: 700, height: 760 });
    await eventually(
      async () => (await page.evaluate(() => window.__visualEndsAsked)).length >= starts.length,
      'a narrower window measures the wrapped lines again',
    );
    assert.deepEqual(problems, []);
  });

  // Typing further on in a wrapped line leaves its first visual line as it was, which three
  // coordinates confirm; typing inside the first visual line has its end searched for again.
  test("typing after a wrapped line's first visual end keeps it without searching for it, measured once typing pauses", async () => {
    const long =
      'Una línea muy larga de texto que sigue y sigue para que el editor la parta en varios renglones cuando la ventana es angosta, y un poco más de texto al final';
    await openNote({ content: `${long}\n\nfin`, viewport: { width: 900, height: 700 } });
    const toggle = page.locator('.cm-foldGutter .cm-fold-toggle--open').first();
    await eventually(async () => (await toggle.count()) === 1, 'the fold marker of the wrapped line');
    await page.evaluate(() => {
      const content = document.querySelector('.cm-content');
      const view = content.cmTile?.root?.view ?? content.cmView?.rootView?.view;
      window.__view = view;
      window.__visualEndsAsked = 0;
      const move = view.moveToLineBoundary.bind(view);
      view.moveToLineBoundary = (start, forward, includeWrap) => {
        if (forward && includeWrap) window.__visualEndsAsked += 1;
        return move(start, forward, includeWrap);
      };
      // The wrap-fold measure's requests, and those asked for while a key's edit is applied.
      window.__wrapMeasures = { all: 0, inKeys: 0 };
      let inKey = false;
      const request = view.requestMeasure.bind(view);
      view.requestMeasure = (spec) => {
        if (spec?.key && typeof spec.key === 'object' && 'firstEnds' in spec.key) {
          window.__wrapMeasures.all += 1;
          if (inKey) window.__wrapMeasures.inKeys += 1;
        }
        return request(spec);
      };
      const update = view.update.bind(view);
      view.update = (transactions) => {
        inKey = transactions.some((tr) => tr.docChanged);
        try {
          update(transactions);
        } finally {
          inKey = false;
        }
      };
    });
    const settled = () =>
      page.evaluate(
        () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 50)))),
      );
    await page.evaluate((end) => {
      window.__view.focus();
      window.__view.dispatch({ selection: { anchor: end } });
    }, long.length);
    // The line height estimates are all in before the key comes: a run that lands later may
    // change line heights, after which the next key measures every line at once.
    await eventually(
      async () => page.evaluate(() => document.querySelector('.cm-editor').hasAttribute('data-line-heights-estimated')),
      'the line height estimates',
    );
    await settled();
    await page.evaluate(() => {
      window.__visualEndsAsked = 0;
      window.__wrapMeasures = { all: 0, inKeys: 0 };
    });
    // Such a key has the line measured once typing pauses, not while the key is applied. One key,
    // so that no new row, whose height is measured at once, comes in between.
    await page.keyboard.type('s');
    await page.waitForTimeout(400);
    await settled();
    const measures = await page.evaluate(() => window.__wrapMeasures);
    assert.equal(measures.inKeys, 0, 'a key after the first visual end does not ask for the measure itself');
    assert.ok(measures.all >= 1, 'the line is measured once typing pauses');
    await page.keyboard.type(' más');
    await page.waitForTimeout(400);
    await settled();
    assert.equal(
      await page.evaluate(() => window.__visualEndsAsked),
      0,
      'keys after the first visual end search for no end',
    );

    await page.evaluate(() => {
      window.__view.dispatch({ selection: { anchor: 3 } });
    });
    await settled();
    await page.evaluate(() => {
      window.__wrapMeasures.inKeys = 0;
    });
    await page.keyboard.type('xx ');
    await settled();
    assert.ok(
      (await page.evaluate(() => window.__wrapMeasures.inKeys)) > 0,
      'a key inside the first visual line is measured at once',
    );
    assert.ok(
      (await page.evaluate(() => window.__visualEndsAsked)) > 0,
      'a key inside the first visual line searches for its end',
    );

    const { lineHeight, ...folded } = await foldFirstLine(toggle);
    assert.ok(folded.height < 1.5 * lineHeight, `the folded line shows one visual line (${folded.height}px)`);
    assert.ok(folded.text.startsWith('Unaxx  línea'), folded.text);
    assert.deepEqual(problems, []);
  });

  test('scrolling a long note of wrapped lines keeps the line under the pointer in place', async () => {
    const rows = [];
    for (let i = 0; i < 150; i++) {
      rows.push(`# Título ${i}, largo, que con su letra grande se parte en dos renglones en una ventana angosta`);
      rows.push(
        `Párrafo ${i} con bastante texto para que se parta en varios renglones cuando el editor es angosto, y un poco más de texto para que ocupe tres renglones.`,
      );
      rows.push(
        `- [ ] tarea ${i} con un texto largo que se parte en renglones con sangría colgante, como las demás tareas`,
      );
      rows.push(
        `  - punto ${i} anidado con texto que también se parte en renglones y sigue un poco más allá del borde`,
      );
    }
    await openNote({ content: rows.join('\n'), viewport: { width: 900, height: 700 } });
    // The estimator marks the editor once every line's estimate is in and it has nothing left to
    // run; the fonts come first, since a font that loads later starts a new run.
    await page.evaluate(() => document.fonts.ready);
    const settled = await eventually(
      () =>
        page.evaluate(() => {
          if (!document.querySelector('.cm-editor[data-line-heights-estimated]')) return null;
          return document.querySelector('.cm-scroller').scrollHeight;
        }),
      'the line heights to be estimated',
      60000,
    );

    const box = await page.locator('.cm-scroller').boundingBox();
    const pointer = [box.x + box.width / 2, box.y + box.height / 2];
    await page.mouse.move(...pointer);
    const step = 500;
    for (let i = 0; i < Math.ceil(settled / step) + 2; i++) {
      const before = await page.evaluate(([x, y]) => {
        window.__underPointer = document.elementFromPoint(x, y).closest('.cm-line, .cm-gap') ?? null;
        return window.__underPointer?.getBoundingClientRect().top ?? null;
      }, pointer);
      const scrolledBefore = await page.evaluate(() => document.querySelector('.cm-scroller').scrollTop);
      await page.mouse.wheel(0, step);
      await eventually(
        async () => (await page.evaluate(() => document.querySelector('.cm-scroller').scrollTop)) !== scrolledBefore,
        'the wheel to scroll',
      );
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const state = await page.evaluate(() => {
        const scroller = document.querySelector('.cm-scroller');
        return {
          top: window.__underPointer?.isConnected ? window.__underPointer.getBoundingClientRect().top : null,
          scrollTop: scroller.scrollTop,
          atEnd: scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1,
          height: scroller.scrollHeight,
        };
      });
      assert.ok(
        Math.abs(state.height - settled) <= 1,
        `the content height stayed ${settled}px (now ${state.height}px)`,
      );
      if (before !== null && state.top !== null && !state.atEnd) {
        assert.ok(
          Math.abs(before - state.top - step) <= 1,
          `the line under the pointer moved ${before - state.top}px for a ${step}px wheel`,
        );
      }
      if (state.atEnd) break;
    }
    assert.ok(
      await page.evaluate(() => {
        const scroller = document.querySelector('.cm-scroller');
        return scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1;
      }),
      'the end of the note was reached',
    );
    assert.deepEqual(problems, []);
  });

  test('dragging an image corner writes its width into the note, and back at its natural width the plain image', async () => {
    const note = 'Plan con imagen:\n![](Plan_files/imagen-1.png)\nfin';
    const files = {
      '/home/ana/Notas/Plan.md': { text: note },
      '/home/ana/Notas/Plan_files/imagen-1.png': { base64: solidPng(640, 320).toString('base64') },
    };
    await openNote({ content: note, path: '/home/ana/Notas/Plan.md', files });
    await page.waitForSelector('.cm-note-image.is-loaded', { timeout: scaledLimit(15000) });
    const picture = page.locator('.cm-note-image-picture');
    assert.equal((await picture.boundingBox()).width, 640);
    await picture.click();
    const drag = async (dx) => {
      const handle = await page.locator('.cm-note-image-handle-se').boundingBox();
      const [x, y] = [handle.x + handle.width / 2, handle.y + handle.height / 2];
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + dx / 2, y, { steps: 4 });
      await page.mouse.move(x + dx, y, { steps: 4 });
      await page.mouse.up();
    };
    const saved = (text) =>
      eventually(
        async () => (await page.evaluate(() => window.__shellFiles.get('/home/ana/Notas/Plan.md').text)) === text,
        `the note saved as ${JSON.stringify(text)}`,
      );

    await drag(-320);
    await saved('Plan con imagen:\n<img src="Plan_files/imagen-1.png" width="320"><!---->\nfin');
    await eventually(async () => (await picture.boundingBox())?.width === 320, 'the picture drawn 320px wide');

    await picture.click();
    await drag(320);
    await saved(note);
    assert.equal((await picture.boundingBox()).width, 640);
    assert.deepEqual(problems, []);
  });
});
