// The notes folder and the recycle bin in the real program: a note sent through the page's
// bridge lands in the freedesktop.org home trash of the test's home folder.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { existsSync } from 'node:fs';
import { mkdir, readFile, readdir, readlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { invoke, startProgram } from './harness.mjs';

const notRecycled = 'No se pudo mandar a la Papelera. No se borró nada.';

/** Every entry below `folder` with its content or link target, to see what a call changed. */
async function treeOf(folder) {
  const tree = {};
  if (!existsSync(folder)) return tree;
  for (const entry of await readdir(folder, { withFileTypes: true, recursive: true })) {
    const path = join(entry.parentPath ?? entry.path, entry.name);
    if (entry.isSymbolicLink()) tree[path] = `link:${await readlink(path)}`;
    else if (entry.isDirectory()) tree[path] = 'folder';
    else tree[path] = `file:${await readFile(path, 'utf8')}`;
  }
  return tree;
}

/** A time as the info file's DeletionDate writes it: local time, YYYY-MM-DDThh:mm:ss. */
function localStamp(ms) {
  const d = new Date(ms);
  const two = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

describe('the recycle bin through the bridge', () => {
  let program;
  let notes;
  let note;
  let trash;
  before(async () => {
    program = await startProgram();
    notes = join(program.home, 'notas');
    note = join(notes, 'Receta de pan ñ.md');
    trash = join(program.home, '.local', 'share', 'Trash');
    await mkdir(join(notes, 'sub'), { recursive: true });
    await writeFile(note, '# Pan\n');
    await writeFile(join(notes, 'sub', 'otra.md'), 'otra');
  });
  after(async () => {
    await program?.stop();
  });

  test('a note of a granted folder lands in the home trash with its info file', async () => {
    const { driver } = program;
    assert.deepEqual(await invoke(driver, 'editor_notes_folder_allow', { path: notes }), { ok: true, value: null });
    const started = Date.now();
    assert.deepEqual(await invoke(driver, 'editor_trash_entry', { path: note, root: notes }), {
      ok: true,
      value: null,
    });
    const ended = Date.now();

    assert.equal(existsSync(note), false);
    assert.equal(await readFile(join(trash, 'files', 'Receta de pan ñ.md'), 'utf8'), '# Pan\n');
    const info = await readFile(join(trash, 'info', 'Receta de pan ñ.md.trashinfo'), 'utf8');
    const parts = info.match(/^\[Trash Info\]\nPath=(.*)\nDeletionDate=(.*)\n$/);
    assert.ok(parts, info);
    // encodeURIComponent leaves exactly the characters RFC 2396 calls unreserved.
    assert.equal(parts[1], note.split('/').map(encodeURIComponent).join('/'));
    const seconds = [];
    for (let t = Math.floor(started / 1000) * 1000; t <= ended; t += 1000) seconds.push(localStamp(t));
    assert.ok(seconds.includes(parts[2]), `${parts[2]} not among ${seconds}`);
    assert.equal(existsSync(join(notes, 'sub', 'otra.md')), true);
  });

  test('a second call for the same path answers the sentence and changes nothing', async () => {
    const unchanged = { notes: await treeOf(notes), trash: await treeOf(trash) };
    assert.deepEqual(await invoke(program.driver, 'editor_trash_entry', { path: note, root: notes }), {
      ok: false,
      error: notRecycled,
    });
    assert.deepEqual({ notes: await treeOf(notes), trash: await treeOf(trash) }, unchanged);
  });

  test('a root the program never granted is refused, the home folder too', async () => {
    const { driver } = program;
    const other = join(program.home, 'otra');
    await mkdir(other);
    await writeFile(join(other, 'b.md'), 'b');
    const unchanged = { other: await treeOf(other), trash: await treeOf(trash) };
    assert.deepEqual(await invoke(driver, 'editor_trash_entry', { path: join(other, 'b.md'), root: other }), {
      ok: false,
      error: notRecycled,
    });
    assert.deepEqual(await invoke(driver, 'editor_notes_folder_allow', { path: program.home }), {
      ok: true,
      value: null,
    });
    assert.deepEqual(await invoke(driver, 'editor_trash_entry', { path: join(other, 'b.md'), root: program.home }), {
      ok: false,
      error: notRecycled,
    });
    assert.deepEqual({ other: await treeOf(other), trash: await treeOf(trash) }, unchanged);
  });

  test('the window registry answers as the only window', async () => {
    const { driver } = program;
    const kept = join(notes, 'sub', 'otra.md');
    assert.deepEqual(await invoke(driver, 'editor_ventana_reclamar', { ruta: kept }), { ok: true, value: 'aqui' });
    assert.deepEqual(await invoke(driver, 'editor_ventana_tomar', { ruta: kept }), { ok: true, value: true });
    assert.deepEqual(await invoke(driver, 'editor_ventana_abiertas', { rutas: [kept] }), { ok: true, value: [] });
    assert.deepEqual(await invoke(driver, 'editor_ventana_ajenas'), { ok: true, value: [] });
    assert.deepEqual(await invoke(driver, 'editor_ventana_principal', { carpeta: notes }), { ok: true, value: null });
    assert.deepEqual(await invoke(driver, 'editor_opened_files'), { ok: true, value: [] });
    assert.deepEqual(await invoke(driver, 'editor_ventana_otras'), { ok: true, value: 0 });
    assert.deepEqual(await invoke(driver, 'editor_ventana_cerrar_otras'), { ok: true, value: null });
  });
});
