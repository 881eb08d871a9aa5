// The personal collection's procedures and the notes chat's table, called as the page calls them:
// through the cloud client library, signed in as the owner or as someone else.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { libraryClient, useStandin } from '../testing/standin.mjs';

const cloud = useStandin();

/** A teacher with a profile in a new institution, and a library client signed in as it. */
async function teacher(email, profile = {}) {
  const ids = await cloud.standin.addTeacher({ email, password: 'clave', ...profile });
  const { client } = await libraryClient(cloud, { email, password: 'clave' });
  return { ...ids, client };
}

/** The data of a call, failing the test on an error. */
async function data(call) {
  const { data: value, error } = await call;
  assert.equal(error, null, error?.message);
  return value;
}

/** The error code of a call that must fail. */
async function errorCode(call) {
  const { error } = await call;
  assert.ok(error, 'the call should fail');
  return error.code;
}

describe('tessaro_yo', () => {
  it("answers the caller's profiles, the one with an institution first", async () => {
    const authId = await cloud.standin.addAccount({ email: 'ana@a.edu', password: 'clave' });
    const loose = await cloud.standin.addProfile({ authId, institutionId: null, createdAt: '2024-01-01T00:00:00Z' });
    const institutionId = await cloud.standin.addInstitution({ name: 'A' });
    const member = await cloud.standin.addProfile({ authId, institutionId, createdAt: '2024-02-01T00:00:00Z' });
    await cloud.standin.addTeacher({ email: 'beto@a.edu', password: 'clave', institutionId });
    const { client } = await libraryClient(cloud, { email: 'ana@a.edu', password: 'clave' });
    assert.deepEqual(await data(client.rpc('tessaro_yo')), [
      { user_id: member, institution_id: institutionId },
      { user_id: loose, institution_id: null },
    ]);
    const { client: anonymous } = await libraryClient(cloud);
    assert.equal(await errorCode(anonymous.rpc('tessaro_yo')), '42501');
  });
});

describe('the collection procedures', () => {
  it('add a text as a note or a lone web address as a link, and list them newest first', async () => {
    const ana = await teacher('ana@a.edu');
    const add = (text) => data(ana.client.rpc('tessaro_agregar', { p_texto: text, p_institution_id: ana.institutionId }));
    const [note] = await add('  Repasar fracciones\nel lunes  ');
    assert.deepEqual(
      [note.kind, note.content, note.url, note.user_id, note.institution_id, note.tags, note.is_task, note.duration_ms],
      ['note', 'Repasar fracciones\nel lunes', null, ana.teacherId, ana.institutionId, [], false, null],
    );
    const [link] = await add('HTTPS://ejemplo.org/guía?x=1');
    assert.deepEqual([link.kind, link.content, link.url], ['link', null, 'HTTPS://ejemplo.org/guía?x=1']);
    const [words] = await add('mirá https://ejemplo.org');
    assert.equal(words.kind, 'note', 'an address among words is a note');

    const listed = await data(ana.client.rpc('tessaro_listar', { p_institution_id: ana.institutionId }));
    assert.deepEqual(listed.map((item) => item.id), [words.id, link.id, note.id]);
    assert.ok(Date.parse(listed[0].created_at) >= Date.parse(listed[1].created_at));
  });

  it('refuse an empty or too long text, and an institution that is not the caller\'s', async () => {
    const ana = await teacher('ana@a.edu');
    const other = await cloud.standin.addInstitution({ name: 'B' });
    const add = (text, institution = ana.institutionId) => ana.client.rpc('tessaro_agregar', { p_texto: text, p_institution_id: institution });
    for (const [what, call, code] of [
      ['blanks only', add(' \n\t '), '22023'],
      ['20,001 letters', add('a'.repeat(20001)), '22001'],
      ['an address of 2,001 letters', add(`https://e.org/${'a'.repeat(1987)}`), '22001'],
      ['another institution', add('hola', other), '42501'],
      ['no institution for a profile that has one', add('hola', null), '42501'],
    ]) assert.equal(await errorCode(call), code, what);
    assert.equal((await data(add('ñ'.repeat(20000))))[0].content.length, 20000);
    assert.equal((await cloud.standin.rows('tessaro_items')).length, 1);
  });

  it("edit a note's text and a link's title and address, refusing what the panel must tell", async () => {
    const ana = await teacher('ana@a.edu');
    const add = async (text) => (await data(ana.client.rpc('tessaro_agregar', { p_texto: text, p_institution_id: ana.institutionId })))[0];
    const edit = (id, text, url = null) => ana.client.rpc('tessaro_editar', { p_id: id, p_texto: text, p_url: url });
    const note = await add('borrador');
    const link = await add('https://ejemplo.org');

    assert.equal((await data(edit(note.id, 'texto final\n')))[0].content, 'texto final\n');
    const [titled] = await data(edit(link.id, 'Guía', 'http://ejemplo.org/guia'));
    assert.deepEqual([titled.content, titled.url], ['Guía', 'http://ejemplo.org/guia']);
    assert.equal((await data(edit(link.id, '', 'https://ejemplo.org')))[0].content, null, 'a title may be emptied');

    for (const [what, call, code] of [
      ['a note made blank', edit(note.id, '  \n'), '22023'],
      ['a link without an address', edit(link.id, 'Guía', null), '22023'],
      ['a link to another scheme', edit(link.id, 'Guía', 'ftp://ejemplo.org'), '22023'],
      ['a note of 20,001 letters', edit(note.id, 'a'.repeat(20001)), '22001'],
      ['an item that does not exist', edit('00000000-0000-4000-8000-000000000000', 'x'), 'P0002'],
    ]) assert.equal(await errorCode(call), code, what);
    const rows = await cloud.standin.rows('tessaro_items');
    assert.deepEqual(rows.map((row) => row.content).sort(), [null, 'texto final\n']);
  });

  it("never show, change or delete another person's items", async () => {
    const ana = await teacher('ana@a.edu');
    const beto = await teacher('beto@a.edu', { institutionId: ana.institutionId });
    const mine = await cloud.standin.addCollectionItem({ userId: ana.teacherId, institutionId: ana.institutionId, content: 'de Ana' });
    assert.deepEqual(await data(beto.client.rpc('tessaro_listar', { p_institution_id: ana.institutionId })), []);
    assert.equal(await errorCode(beto.client.rpc('tessaro_editar', { p_id: mine, p_texto: 'de Beto', p_url: null })), 'P0002');
    await data(beto.client.rpc('tessaro_borrar', { p_id: mine }));
    assert.deepEqual(await data(beto.client.from('tessaro_items').select('id')), []);
    const forged = await beto.client.from('tessaro_items').insert({ user_id: ana.teacherId, institution_id: ana.institutionId, kind: 'note', content: 'falsa' });
    assert.equal(forged.error?.code, '42501');
    assert.deepEqual((await cloud.standin.rows('tessaro_items')).map((row) => row.content), ['de Ana']);

    // The owner deletes it; deleting it again is no error.
    await data(ana.client.rpc('tessaro_borrar', { p_id: mine }));
    await data(ana.client.rpc('tessaro_borrar', { p_id: mine }));
    assert.deepEqual(await cloud.standin.rows('tessaro_items'), []);
  });

  it('keep the items of a profile without an institution apart from those with one', async () => {
    const authId = await cloud.standin.addAccount({ email: 'ana@a.edu', password: 'clave' });
    const loose = await cloud.standin.addProfile({ authId, institutionId: null });
    const { client } = await libraryClient(cloud, { email: 'ana@a.edu', password: 'clave' });
    const [added] = await data(client.rpc('tessaro_agregar', { p_texto: 'suelta', p_institution_id: null }));
    assert.deepEqual([added.user_id, added.institution_id], [loose, null]);
    const institutionId = await cloud.standin.addInstitution({ name: 'A' });
    const member = await cloud.standin.addProfile({ authId, institutionId });
    await cloud.standin.addCollectionItem({ userId: member, institutionId, content: 'de la escuela' });
    const contents = async (institution) => (await data(client.rpc('tessaro_listar', { p_institution_id: institution }))).map((item) => item.content);
    assert.deepEqual(await contents(null), ['suelta']);
    assert.deepEqual(await contents(institutionId), ['de la escuela']);
  });
});

describe('notes_chat_messages', () => {
  it('keeps the conversation per owner and institution, oldest first, readable and writable by its owner only', async () => {
    const ana = await teacher('ana@a.edu');
    const beto = await teacher('beto@a.edu', { institutionId: ana.institutionId });
    const save = (client, teacherId, role, content) => client.from('notes_chat_messages').insert({ teacher_id: teacherId, institution_id: ana.institutionId, role, content });
    assert.equal((await save(ana.client, ana.teacherId, 'user', '¿Qué tengo el lunes?')).error, null);
    assert.equal((await save(ana.client, ana.teacherId, 'assistant', 'Repasar fracciones.')).error, null);
    await cloud.standin.addChatMessage({ teacherId: ana.teacherId, institutionId: ana.institutionId, role: 'user', content: 'antes', createdAt: '2024-01-01T00:00:00Z' });
    const history = await data(ana.client.from('notes_chat_messages').select('id, role, content, created_at')
      .eq('teacher_id', ana.teacherId).eq('institution_id', ana.institutionId).order('created_at', { ascending: true }));
    assert.deepEqual(history.map((row) => [row.role, row.content]), [['user', 'antes'], ['user', '¿Qué tengo el lunes?'], ['assistant', 'Repasar fracciones.']]);
    assert.ok(history.every((row) => typeof row.id === 'string' && Number.isFinite(Date.parse(row.created_at))));

    assert.deepEqual(await data(beto.client.from('notes_chat_messages').select('id').eq('teacher_id', ana.teacherId)), []);
    assert.equal((await save(beto.client, ana.teacherId, 'user', 'en nombre de Ana')).error?.code, '42501');
    const { client: anonymous } = await libraryClient(cloud);
    assert.ok((await save(anonymous, ana.teacherId, 'user', 'sin sesión')).error);
    assert.equal((await cloud.standin.rows('notes_chat_messages')).length, 3);
  });
});
