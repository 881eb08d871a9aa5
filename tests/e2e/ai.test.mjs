// The AI providers in the real program: stand-in `codex` and `claude` tools on the program's
// PATH, asked through the page's bridge and shown by the connector in the top bar.
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { closeLikeUser, eventually, invoke, skipFolderQuestion, startProgram } from './harness.mjs';
import { codexScript, writeStandInTools } from './standInTools.mjs';

const readOrEmpty = (path) => readFile(path, 'utf8').catch(() => '');

/** Gone, or a zombie nobody has reaped yet: either way it no longer runs. */
async function processEnded(pid) {
  const stat = await readOrEmpty(`/proc/${pid}/stat`);
  if (!stat) return true;
  return /^[ZX]$/.test(stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3));
}

/** Writes the stand-ins into a fresh folder; answers the folder of the tools and of what they keep. */
const standInTools = () =>
  writeStandInTools('tessaro-ai-', {
    codex: (kept) =>
      codexScript(kept, {
        whileHanging: `      /bin/sleep 1000 & echo $! > '${kept}/child'; wait`,
        answer: 'Respuesta de prueba',
      }),
    claude: () => `#!/bin/sh
case "$1" in
  --version) echo '2.1.0 (Claude Code)';;
  auth) echo '{"loggedIn": false}';;
esac
`,
  });

describe('the AI providers through the bridge', () => {
  let program;
  let tools;
  before(async () => {
    tools = await standInTools();
    program = await startProgram({ env: { PATH: `${tools.bin}:${process.env.PATH}` } });
  });
  after(async () => {
    await program?.stop();
  });

  test('editor_ai_status answers the stand-in codex as installed and signed in', async () => {
    assert.deepEqual(await invoke(program.driver, 'editor_ai_status', { provider: 'codex' }), {
      ok: true,
      value: {
        authenticated: true,
        installed: true,
        message: 'Conectado en esta computadora',
        provider: 'codex',
        version: 'codex-cli 0.99.0',
      },
    });
    const claude = await invoke(program.driver, 'editor_ai_status', { provider: 'claude' });
    assert.deepEqual(claude.value, {
      authenticated: false,
      installed: true,
      message: 'Falta conectar la cuenta',
      provider: 'claude',
      version: '2.1.0 (Claude Code)',
    });
    assert.deepEqual(await invoke(program.driver, 'editor_ai_status', { provider: 'Codex' }), {
      ok: false,
      error: 'Ese proveedor no está disponible',
    });
  });

  test('the chat is ready with codex and answers from its last message', async () => {
    assert.deepEqual(await invoke(program.driver, 'editor_tessaro_chat_ready', { provider: 'codex' }), {
      ok: true,
      value: null,
    });
    const answer = await invoke(program.driver, 'editor_tessaro_chat', {
      request: 'pregunta-1-abc',
      provider: 'codex',
      items: [{ kind: 'note', content: 'Comprar pan', isTask: true, createdAt: '2024-05-01T10:00:00Z' }],
      history: [{ role: 'user', content: 'hola' }],
      question: '¿Qué compro?',
      model: null,
    });
    assert.deepEqual(answer, { ok: true, value: 'Respuesta de prueba' });
    const prompt = await readFile(join(tools.kept, 'prompt.txt'), 'utf8');
    assert.match(prompt, /\n\[1\] \(2024-05-01\) nota · Comprar pan · Tarea\n/);
    assert.match(prompt, /\nPersona: hola\n/);
    assert.ok(prompt.endsWith('Pregunta de la persona: ¿Qué compro?\n'));
  });

  test('a malformed collection item is refused with the bridge text', async () => {
    const refused = await invoke(program.driver, 'editor_tessaro_chat', {
      request: 'pregunta-2',
      provider: 'codex',
      items: [{ content: 'sin tipo' }],
      history: [],
      question: '¿?',
    });
    assert.deepEqual(refused, {
      ok: false,
      error: 'invalid args `items` for command `editor_tessaro_chat`: missing field `kind`',
    });
  });

  test('the connector in the top bar shows the stand-in codex as installed and signed in', async () => {
    const { driver } = program;
    await skipFolderQuestion(driver);
    const trigger = await eventually(
      async () => (await driver.findElements({ css: '.topbar .ai-connector-trigger' }))[0],
      'the connector in the top bar',
    );
    await trigger.click();
    const shown = await eventually(
      async () =>
        driver.executeScript(`
      const status = document.querySelector('.ai-connector-popover .ai-connector-status.connected');
      return status ? status.textContent : null;`),
      'the connected status',
    );
    assert.match(shown, /Conectado en esta computadora/);
    assert.match(shown, /codex-cli 0\.99\.0/);
    assert.ok(
      await driver.executeScript(
        "return document.querySelector('.ai-connector-trigger').classList.contains('connected')",
      ),
    );
  });

  test('a tool still answering when the program exits is ended with what it started', async () => {
    await writeFile(join(tools.kept, 'hang'), '');
    await program.driver.executeScript(`
      window.__TESSARO_INTERNALS__.invoke('editor_tessaro_chat', {
        request: 'pregunta-3', provider: 'codex', items: [], history: [], question: '¿Sigue?', model: null,
      }).catch(() => {});`);
    const child = Number(
      await eventually(
        async () => (await readOrEmpty(join(tools.kept, 'child'))).trim(),
        'the stand-in to start its child',
      ),
    );
    assert.equal(await processEnded(child), false);
    await closeLikeUser(program);
    assert.equal(await program.exitCode(), 0);
    await eventually(() => processEnded(child), 'the child of the chat tool to end', 5000);
  });
});
