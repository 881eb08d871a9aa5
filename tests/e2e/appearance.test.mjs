// The appearance in the real program: every built-in skin chosen in the colours dialog becomes
// the page's variables and the colours the editor and the sidebar are drawn in, its accent
// reaches the native side, and the last one chosen is still in force after a restart. A
// screenshot of the window is written for each skin, into TESSARO_SKIN_SCREENSHOTS when set, else
// into a folder of its own under the temporary folder; the test prints where.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdir, mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { closeLikeUser, consoleProblems, eventually, startProgram } from './harness.mjs';

const run = promisify(execFile);

// The colours each built-in skin is given, in the dialog's order: these the skin keeps as they
// are, so the page must show exactly them.
const skins = [
  {
    name: 'Corvela',
    background: '#0d0d0d',
    backgroundSecondary: '#161618',
    text: '#ececec',
    accent: '#10a37f',
    heading1: '#3a9cb5',
  },
  {
    name: 'Corvela claro',
    background: '#f1f1f3',
    backgroundSecondary: '#e4e4e8',
    text: '#202024',
    accent: '#08745d',
    heading1: '#176f84',
  },
  {
    name: 'Dracula',
    background: '#282a36',
    backgroundSecondary: '#21222c',
    text: '#f8f8f2',
    accent: '#bd93f9',
    heading1: '#bd93f9',
  },
  {
    name: 'Nord',
    background: '#2e3440',
    backgroundSecondary: '#3b4252',
    text: '#eceff4',
    accent: '#88c0d0',
    heading1: '#88c0d0',
  },
  {
    name: 'One Dark',
    background: '#282c34',
    backgroundSecondary: '#21252b',
    text: '#abb2bf',
    accent: '#61afef',
    heading1: '#e06c75',
  },
  {
    name: 'Monokai',
    background: '#272822',
    backgroundSecondary: '#1e1f1c',
    text: '#f8f8f2',
    accent: '#a6e22e',
    heading1: '#66d9ef',
  },
  {
    name: 'Solarized oscuro',
    background: '#002b36',
    backgroundSecondary: '#073642',
    text: '#93a1a1',
    accent: '#268bd2',
    heading1: '#268bd2',
  },
  {
    name: 'Solarized claro',
    background: '#fdf6e3',
    backgroundSecondary: '#eee8d5',
    text: '#586e75',
    accent: '#268bd2',
    heading1: '#268bd2',
  },
  {
    name: 'Gruvbox',
    background: '#282828',
    backgroundSecondary: '#32302f',
    text: '#ebdbb2',
    accent: '#fabd2f',
    heading1: '#83a598',
  },
  {
    name: 'Tokyo Night',
    background: '#1a1b26',
    backgroundSecondary: '#16161e',
    text: '#c0caf5',
    accent: '#7aa2f7',
    heading1: '#7aa2f7',
  },
  {
    name: 'Catppuccin',
    background: '#1e1e2e',
    backgroundSecondary: '#181825',
    text: '#cdd6f4',
    accent: '#cba6f7',
    heading1: '#89b4fa',
  },
  {
    name: 'GitHub claro',
    background: '#ffffff',
    backgroundSecondary: '#f6f8fa',
    text: '#1f2328',
    accent: '#0969da',
    heading1: '#0969da',
  },
  {
    name: 'Pura vida',
    background: '#fbfcfe',
    backgroundSecondary: '#eef2f8',
    text: '#14213d',
    accent: '#002b7f',
    heading1: '#002b7f',
  },
];

const editorFonts = [
  'Menlo',
  'Monaco',
  'SF Mono',
  'PT Mono',
  'Andale Mono',
  'Courier New',
  'Courier',
  'Consolas',
  'Cascadia Mono',
  'Lucida Console',
];

/** "#rrggbb" as the browser writes a computed colour. */
function rgb(hex) {
  const channel = (i) => parseInt(hex.slice(i, i + 2), 16);
  return `rgb(${channel(1)}, ${channel(3)}, ${channel(5)})`;
}

// What the page shows of a skin: the root's variables and the computed colours of the window's
// background, the editor and the sidebar.
const shownScript = `
  const root = document.documentElement;
  const variable = (name) => root.style.getPropertyValue(name).trim();
  const style = (selector, pseudo) => {
    const element = document.querySelector(selector);
    return element ? getComputedStyle(element, pseudo ?? null) : null;
  };
  const content = style('.cm-content');
  const heading = style('.cm-line.cm-heading-1');
  const sidebar = style('aside.sidebar');
  const openNote = style('.tree-row.active');
  return {
    variables: {
      background: variable('--bg'), backgroundSecondary: variable('--bg-2'), text: variable('--fg'),
      accent: variable('--accent'), heading1: variable('--heading-1'), openNote: variable('--open-note'),
      openNoteText: variable('--open-note-fg'),
    },
    window: style('.app', '::before')?.backgroundColor ?? null,
    editorText: content?.color ?? null,
    editorCursor: style('.cm-cursor')?.borderLeftColor ?? null,
    editorHeading: heading?.color ?? null,
    editorGutters: style('.cm-gutters')?.backgroundColor ?? null,
    sidebarBackground: sidebar?.backgroundColor ?? null,
    sidebarText: sidebar?.color ?? null,
    openNoteBackground: openNote?.backgroundColor ?? null,
    openNoteText: openNote?.color ?? null,
  };
`;

/** The page in the colours of `skin`, once its transitions have ended. */
async function waitForSkin(driver, skin) {
  const expected = {
    window: rgb(skin.background),
    editorText: rgb(skin.text),
    editorCursor: rgb(skin.accent),
    editorHeading: rgb(skin.heading1),
    editorGutters: rgb(skin.backgroundSecondary),
    sidebarBackground: rgb(skin.background),
    sidebarText: rgb(skin.text),
  };
  let shown;
  try {
    await eventually(
      async () => {
        shown = await driver.executeScript(shownScript);
        return (
          Object.entries(expected).every(([key, value]) => shown[key] === value) &&
          shown.openNoteBackground === rgb(shown.variables.openNote) &&
          shown.openNoteText === rgb(shown.variables.openNoteText)
        );
      },
      `the colours of ${skin.name}`,
      5000,
    );
  } catch {
    // The comparison below names what differs.
  }
  const { background, backgroundSecondary, text, accent, heading1 } = skin;
  assert.deepEqual(
    {
      background: shown.variables.background,
      backgroundSecondary: shown.variables.backgroundSecondary,
      text: shown.variables.text,
      accent: shown.variables.accent,
      heading1: shown.variables.heading1,
    },
    { background, backgroundSecondary, text, accent, heading1 },
    `the page variables of ${skin.name}`,
  );
  const computed = Object.fromEntries(Object.keys(expected).map((key) => [key, shown[key]]));
  assert.deepEqual(computed, expected, `the computed colours of ${skin.name}`);
  // The open note's row is drawn in its own derived colours.
  assert.equal(shown.openNoteBackground, rgb(shown.variables.openNote), `the open note's row in ${skin.name}`);
  assert.equal(shown.openNoteText, rgb(shown.variables.openNoteText), `the open note's text in ${skin.name}`);
}

/** The accents the test build's native side reported, each with the components it read. */
function accentsReached(output) {
  return [...output.matchAll(/^editor_native_accent (#[0-9a-fA-F]+) ([\d.]+) ([\d.]+) ([\d.]+)$/gm)].map(
    ([, accent, red, green, blue]) => ({ accent, components: [red, green, blue].map(Number) }),
  );
}

describe('the appearance', () => {
  let program;
  let notes;
  let screenshots;
  const problems = [];

  before(async () => {
    program = await startProgram();
    notes = join(program.home, 'Notas');
    await mkdir(notes, { recursive: true });
    await writeFile(join(notes, 'Plan.md'), '# Plan de la semana\n\nTexto normal de la nota.\n');
    await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: notes }]));
    screenshots = process.env.TESSARO_SKIN_SCREENSHOTS ?? (await mkdtemp(join(tmpdir(), 'tessaro-skins-')));
    await mkdir(screenshots, { recursive: true });
  });
  after(async () => {
    if (program) problems.push(...consoleProblems(await program.output()));
    await program?.stop();
    assert.deepEqual(problems, []);
  });

  const click = async (css) => (await program.driver.findElement({ css })).click();
  const buttonWithText = (scope, text) =>
    program.driver.executeScript(
      `return [...document.querySelectorAll(arguments[0] + ' button')].find((b) => b.textContent.trim() === arguments[1]) ?? null`,
      scope,
      text,
    );

  test('the notes folder is chosen and a note opened, in the default skin', async () => {
    const { driver } = program;
    const choose = await eventually(
      () => buttonWithText('[role=dialog]', 'Elegir otra carpeta…'),
      'the first-run question',
    );
    await choose.click();
    const plan = join(notes, 'Plan.md');
    const row = `.tree-row[title=${JSON.stringify(plan)}]`;
    await eventually(
      () => driver.executeScript(`return document.querySelector(${JSON.stringify(row)}) !== null`),
      'the row of Plan.md',
    );
    await click(row);
    await eventually(
      () => driver.executeScript('return document.querySelector(".cm-line.cm-heading-1") !== null'),
      'the note in the editor',
    );
    await waitForSkin(driver, skins[0]);
  });

  test('each built-in skin chosen in the dialog is drawn, kept and sent to the native side', async (t) => {
    const { driver } = program;
    t.diagnostic(`screenshots of the skins: ${screenshots}`);
    console.log(`screenshots of the skins: ${screenshots}`);
    for (const [index, skin] of skins.entries()) {
      await click('.appearance-controls > button[aria-label="Colores"]');
      await eventually(
        () => driver.executeScript('return document.querySelector(".styles-modal") !== null'),
        'the colours dialog',
      );
      const names = await driver.executeScript(
        'return [...document.querySelectorAll(".styles-modal .skin-card-name")].map((e) => e.textContent)',
      );
      assert.deepEqual(
        names,
        skins.map((s) => s.name),
      );
      const card = await driver.findElement({
        css: `.styles-modal .skin-card-view[title=${JSON.stringify(`Ver «${skin.name}»`)}]`,
      });
      await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', card);
      await card.click();
      (await buttonWithText('.styles-modal-footer', 'Aplicar')).click();
      await eventually(
        () => driver.executeScript('return document.querySelector(".styles-modal") === null'),
        'the dialog to close',
      );
      // The pointer leaves the note, whose line under it would take the hover colour.
      await driver
        .actions({ async: true })
        .move({ origin: await driver.findElement({ css: '.topbar-identity' }) })
        .perform();

      await waitForSkin(driver, skin);
      const stored = JSON.parse(await driver.executeScript('return localStorage.getItem("corvela_editor_appearance")'));
      assert.equal(stored.skin, skin.name);
      assert.equal(stored.colors.background, skin.background);

      const file = join(screenshots, `${String(index + 1).padStart(2, '0')}-${skin.name.replaceAll(' ', '-')}.png`);
      await writeFile(file, Buffer.from(await driver.takeScreenshot(), 'base64'));
    }

    // Every accent reached the native command, which read its components.
    const reached = await eventually(async () => {
      const accents = accentsReached(await program.output());
      return skins.every((skin) => accents.some((a) => a.accent === skin.accent)) && accents;
    }, 'every accent in the native log');
    for (const { accent, components } of reached) {
      const expected = [1, 3, 5].map((i) => parseInt(accent.slice(i, i + 2), 16) / 255);
      components.forEach((value, i) => assert.ok(Math.abs(value - expected[i]) < 1e-4, `${accent}: ${components}`));
    }
  });

  test('the last skin chosen is in force after a restart', async () => {
    const last = skins.at(-1);
    await closeLikeUser(program);
    assert.equal(await program.exitCode(), 0);
    problems.push(...consoleProblems(await program.output()));
    await program.stop();
    program = await startProgram({ home: program.home });
    const { driver } = program;
    await eventually(
      () => driver.executeScript('return document.querySelector(".cm-line.cm-heading-1") !== null'),
      'the note in the editor after the restart',
    );
    await waitForSkin(driver, last);
    // The dialog opens on it, and the native side had its accent once the controls were shown.
    await click('.appearance-controls > button[aria-label="Colores"]');
    const chosen = await eventually(
      () =>
        driver.executeScript(
          'return document.querySelector(".styles-modal .skin-card-view[aria-pressed=true] .skin-card-name")?.textContent',
        ),
      'the chosen skin',
    );
    assert.equal(chosen, last.name);
    await eventually(
      async () => accentsReached(await program.output()).some((a) => a.accent === last.accent),
      'the accent sent at start',
    );
  });

  test('the editor font absent on this machine falls back to the monospace font', async (t) => {
    const { stdout } = await run('fc-list', [':family=Menlo', 'family']);
    if (stdout.trim() !== '') {
      t.skip('Menlo is installed here');
      return;
    }
    const { driver } = program;
    // The dialog of the test before may still be open.
    await driver.executeScript('document.querySelector(".styles-modal-close")?.click()');
    await click('.appearance-controls > button[aria-label="Fuente"]');
    const offered = await eventually(
      () =>
        driver.executeScript(
          'const fonts = [...document.querySelectorAll(".font-popover-font")]; return fonts.length > 0 && fonts.map((b) => b.firstChild.textContent)',
        ),
      'the font popover',
    );
    // The font in force comes first even though it is absent; the others are the list's, in its order.
    assert.equal(offered[0], 'Menlo');
    const others = offered.slice(1);
    assert.deepEqual(
      others,
      editorFonts.filter((font) => others.includes(font)),
    );
    const measured = await driver.executeScript(`
      const family = getComputedStyle(document.querySelector('.cm-content')).fontFamily;
      const context = document.createElement('canvas').getContext('2d');
      const width = (font) => { context.font = '72px ' + font; return context.measureText('mmmmmmmmmmlli0O@#WWiiii').width; };
      return { family, stack: width(family), monospace: width('monospace'), sans: width('sans-serif') };`);
    // The chosen font stays first; of the fallbacks, only those installed here. The browser may
    // write the quoted name without its quotes.
    const fallbacks = [];
    for (const family of ['ui-monospace', 'Menlo', 'Consolas']) {
      if ((await run('fc-list', [`:family=${family}`, 'family'])).stdout.trim() !== '') fallbacks.push(family);
    }
    assert.equal(measured.family.replaceAll(/["']/g, ''), ['Menlo', ...fallbacks, 'monospace'].join(', '));
    assert.equal(measured.stack, measured.monospace, JSON.stringify(measured));
    assert.notEqual(measured.stack, measured.sans, JSON.stringify(measured));
  });
});
