// The personal collection and its notes chat in the real program, signed in against the cloud
// stand-in (tests/cloud; TESSARO_CLOUD_STANDIN names its state file) with a stand-in `codex` on
// the program's PATH and no `claude`: the panel opens from the sidebar's foot, lists and adds
// through the remote procedures, takes another device's item from the realtime channel, and the
// chat answers, cancels a question left running, says when a tool is missing and opens the
// connector for it.
import assert from 'node:assert/strict';
import { readFile, readdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { connectStandin } from '../cloud/client.mjs';
import { consoleProblems, eventually, skipFolderQuestion, startProgram } from './harness.mjs';
import { codexScript, writeStandInTools } from './standInTools.mjs';

const email = 'ana@escuela.edu';
const password = 'clave de prueba';
const readOrEmpty = (path) => readFile(path, 'utf8').catch(() => '');

/**
 * A stand-in `codex` signed in with a ChatGPT account. Its chat run keeps the prompt, and while
 * the file "hang" exists it writes its process group and waits on a child of that group.
 */
const standInCodex = () =>
  writeStandInTools('tessaro-collection-', {
    codex: (kept) =>
      codexScript(kept, {
        whileHanging: `      /bin/sleep 1000 &
      /usr/bin/awk '{ print $5 }' /proc/$$/stat > '${kept}/group'
      wait`,
        answer: 'Tenés 3 notas: tizas, reunión y directora.',
      }),
  });

/** The live processes of process group `group` (zombies count as ended). */
async function liveMembers(group) {
  const members = [];
  for (const name of await readdir('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const stat = await readOrEmpty(`/proc/${name}/stat`);
    if (!stat) continue;
    const [state, , pgrp] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(pgrp) === group && !/^[ZX]$/.test(state)) members.push(Number(name));
  }
  return members;
}

describe('the personal collection and the notes chat', () => {
  let standin;
  let tools;
  let program;
  let ana;
  before(async () => {
    standin = connectStandin();
    await standin.reset();
    ana = await standin.addTeacher({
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
      createdAt: '2026-12-01T10:00:00Z',
    });
    tools = await standInCodex();
    // Only the stand-in's folder and the system's: no real AI tool can be found.
    program = await startProgram({ env: { PATH: `${tools.bin}:/usr/bin:/bin` } });
    await eventually(
      () => program.driver.executeScript('return document.querySelector(".app .cm-content") !== null'),
      'the frame with its editor',
      15000,
    );
    await skipFolderQuestion(program.driver);
  });
  after(async () => {
    const output = await program?.output();
    await program?.stop();
    await standin?.reset();
    if (tools) await rm(tools.root, { recursive: true, force: true });
    if (output !== undefined) assert.deepEqual(consoleProblems(output), []);
  });

  const script = (code, ...args) => program.driver.executeScript(code, ...args);
  const find = (css) => program.driver.findElement({ css });
  const itemTexts = () =>
    script('return [...document.querySelectorAll(".tessaro-panel .collection-item-text")].map((e) => e.textContent)');
  const bubbles = () =>
    script(`return [...document.querySelectorAll(".tessaro-chat-bubble")]
    .map((b) => [b.classList.contains("mine") ? "user" : "assistant", b.querySelector(".tessaro-chat-text")?.textContent ?? b.textContent])`);
  const buttonNamed = (text) =>
    script('return [...document.querySelectorAll("button")].find((b) => b.textContent === arguments[0]) ?? null', text);
  const rpcCalls = async () =>
    (await standin.requests())
      .filter((r) => r.method === 'POST' && r.path.startsWith('/rest/v1/rpc/'))
      .map((r) => r.path.slice('/rest/v1/rpc/'.length));
  const chatRows = async () =>
    (await standin.rows('notes_chat_messages'))
      .sort((a, b) => String(a.created_at).localeCompare(String(b.created_at)))
      .map((row) => [row.role, row.content]);
  const toggleCollection = async () => (await find('aside.sidebar .sidebar-tessaro')).click();
  const chatReady = () =>
    eventually(
      () => script('return document.querySelector(".tessaro-chat-ask textarea")?.disabled === false'),
      'the question box to open',
      15000,
    );

  async function ask(question) {
    const box = await find('.tessaro-chat-ask textarea');
    await box.sendKeys(question, Key.ENTER);
  }

  test('the sidebar opens the collection, which signs in and lists and adds through the remote procedures', async () => {
    await standin.clearRequests();
    await toggleCollection();
    await (
      await eventually(() => buttonNamed('Entrar con mi cuenta de Corvela'), 'the sign-in view of the panel')
    ).click();
    const field = (selector) => find(`.login-modal ${selector}`);
    await (await eventually(() => field('input[autocomplete="username"]'), 'the sign-in dialog')).sendKeys(email);
    await (await field('input[autocomplete="current-password"]')).sendKeys(password, Key.ENTER);

    await eventually(
      async () => (await itemTexts()).join() === 'Comprar tizas para el aula',
      'the stored item in the list',
      15000,
    );
    assert.equal(await script('return document.querySelector(".tessaro-panel-count").textContent'), '1 elemento');
    // The owner, then the list; the channel's join may ask for the list once more.
    const loads = await rpcCalls();
    assert.deepEqual(loads.slice(0, 2), ['tessaro_yo', 'tessaro_listar']);
    assert.deepEqual([...new Set(loads.slice(1))], ['tessaro_listar']);

    const add = await find('.tessaro-panel-add input');
    await add.sendKeys('Reunión de padres el viernes', Key.ENTER);
    await eventually(
      async () => (await itemTexts())[0] === 'Reunión de padres el viernes',
      'the added note at the top',
    );
    assert.equal(await add.getAttribute('value'), '');
    assert.ok((await rpcCalls()).includes('tessaro_agregar'));
    const stored = (await standin.rows('tessaro_items')).map((row) => [row.kind, row.content, row.user_id]);
    assert.deepEqual(stored.sort(), [
      ['note', 'Comprar tizas para el aula', ana.teacherId],
      ['note', 'Reunión de padres el viernes', ana.teacherId],
    ]);
  });

  test('an item another device adds arrives through the realtime channel without reloading the page', async () => {
    await standin.waitForChannel(`tessaro:usuario:${ana.teacherId}`, 15000);
    await script('window.__samePage = true');
    await standin.addCollectionItem({
      userId: ana.teacherId,
      institutionId: ana.institutionId,
      kind: 'note',
      content: 'Llamar a la directora',
    });
    await eventually(async () => (await itemTexts())[0] === 'Llamar a la directora', "the other device's item", 15000);
    assert.equal(await script('return window.__samePage === true'), true);
    assert.equal(await script('return document.querySelector(".tessaro-panel-count").textContent'), '3 elementos');
  });

  test('a question over the notes is answered by the tool, and both are stored in order', async () => {
    await chatReady();
    await ask('¿Cuántas notas tengo?');
    await eventually(
      async () => (await bubbles()).length === 2 && (await bubbles())[1][1].startsWith('Tenés 3 notas'),
      'the answer in the chat',
      20000,
    );
    assert.deepEqual(
      (await bubbles()).map(([role, text]) => [role, text]),
      [
        ['user', '¿Cuántas notas tengo?'],
        ['assistant', 'Tenés 3 notas: tizas, reunión y directora.'],
      ],
    );
    const prompt = await readFile(join(tools.kept, 'prompt.txt'), 'utf8');
    for (const note of ['Comprar tizas para el aula', 'Reunión de padres el viernes', 'Llamar a la directora']) {
      assert.ok(prompt.includes(note), `the prompt holds "${note}"`);
    }
    assert.ok(prompt.endsWith('Pregunta de la persona: ¿Cuántas notas tengo?\n'));
    await eventually(async () => (await chatRows()).length === 2, 'the answer stored');
    assert.deepEqual(await chatRows(), [
      ['user', '¿Cuántas notas tengo?'],
      ['assistant', 'Tenés 3 notas: tizas, reunión y directora.'],
    ]);
  });

  test("closing the panel cancels a question still running, and its tool's process group is gone", async () => {
    await writeFile(join(tools.kept, 'hang'), '');
    await ask('¿Qué tengo que hacer el viernes?');
    const group = Number(
      await eventually(
        async () => (await readOrEmpty(join(tools.kept, 'group'))).trim(),
        'the tool to start its child',
        20000,
      ),
    );
    assert.ok((await liveMembers(group)).length >= 2, 'the tool and its child run');
    assert.match(
      await script('return document.querySelector(".tessaro-chat-messages").textContent'),
      /ChatGPT está pensando…/,
    );

    await toggleCollection();
    await eventually(async () => (await liveMembers(group)).length === 0, 'the process group to end', 10000);
    await rm(join(tools.kept, 'hang'));
    await eventually(async () => (await chatRows()).length === 3, 'the question stored');
    assert.deepEqual((await chatRows())[2], ['user', '¿Qué tengo que hacer el viernes?']);

    // Reopened, the panel loads the conversation as stored: the cancelled question has no answer.
    await toggleCollection();
    await eventually(async () => (await bubbles()).length === 3, 'the stored conversation', 15000);
    assert.deepEqual(await bubbles(), [
      ['user', '¿Cuántas notas tengo?'],
      ['assistant', 'Tenés 3 notas: tizas, reunión y directora.'],
      ['user', '¿Qué tengo que hacer el viernes?'],
    ]);
    assert.deepEqual(
      (await chatRows()).map(([role]) => role),
      ['user', 'assistant', 'user'],
    );
  });

  test('with the chosen tool missing, the chat says so and opens the connector on it, which closes once the tool is ready', async () => {
    await chatReady();
    await (
      await eventually(
        () =>
          script(
            'return [...document.querySelectorAll(".tessaro-chat-provider")].find((b) => b.textContent.includes("Claude")) ?? null',
          ),
        'the provider buttons',
      )
    ).click();
    const note = await eventually(
      () => script('return document.querySelector(".tessaro-chat-note")?.textContent ?? null'),
      'the note of the missing tool',
      15000,
    );
    assert.match(note, /Para chatear con tus notas, conectá Claude en esta computadora\./);
    assert.equal(await script('return document.querySelector(".tessaro-chat-ask textarea").disabled'), true);

    await (await buttonNamed('Conectar Claude')).click();
    const hint = await eventually(
      () => script('return document.querySelector(".ai-connector-popover")?.textContent ?? null'),
      'the connector',
      10000,
    );
    await eventually(
      async () =>
        /Primero instalá Claude en esta computadora\./.test(
          await script('return document.querySelector(".ai-connector-popover")?.textContent ?? ""'),
        ),
      `the install hint (shown: ${hint})`,
      10000,
    );
    assert.equal(JSON.parse(await script('return localStorage.getItem("corvela_editor_ai")')).provider, 'claude');

    // Installed and signed in with a subscription, the connector's check makes the chat ready: the
    // connector the chat opened closes and hands the focus to the question box.
    await writeFile(
      join(tools.bin, 'claude'),
      `#!/bin/sh
case "$1" in
  --version) echo '2.1.0 (Claude Code)';;
  --help) echo '  --tools <tools...>  --setting-sources <sources>';;
  auth) echo '{"loggedIn": true, "authMethod": "claude.ai"}';;
esac
`,
      { mode: 0o755 },
    );
    await (await buttonNamed('Revisar')).click();
    await eventually(
      () => script('return document.querySelector(".ai-connector-popover") === null'),
      'the connector to close',
      15000,
    );
    await eventually(
      () => script('return document.activeElement === document.querySelector(".tessaro-chat-ask textarea")'),
      'the focus in the question box',
    );
    assert.equal(await script('return document.querySelector(".tessaro-chat-note")'), null);
    assert.equal(await script('return document.querySelector(".tessaro-chat-ask textarea").disabled'), false);
  });
});
