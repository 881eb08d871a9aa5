import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { boundaryOf, parseMultipart } from './multipart.mjs';

/** A body as the platform's form encoder writes it, with its boundary. */
async function encoded(form) {
  const request = new Request('http://prueba/', { method: 'POST', body: form });
  const body = Buffer.from(await request.arrayBuffer());
  return { body, boundary: boundaryOf(request.headers.get('content-type')) };
}

describe('multipart bodies', () => {
  it("read the platform encoder's fields and files, bytes and escaped names intact", async () => {
    const bytes = Buffer.from('línea\r\n--no es un límite\r\n\r\nfin\0', 'utf8');
    const form = new FormData();
    form.append('category', 'personal');
    form.append('file', new Blob([bytes], { type: 'text/markdown; charset=utf-8' }), 'Plan "A"\nñ.md');
    form.append('category', 'otra');
    form.append('vacío', new Blob([]), 'vacía.md');
    const { body, boundary } = await encoded(form);
    const parts = parseMultipart(body, boundary);
    assert.deepEqual(parts.get('category'), { value: 'personal' }, 'a field given twice keeps its first part');
    const file = parts.get('file');
    assert.equal(file.filename, 'Plan "A"\nñ.md');
    assert.equal(file.type, 'text/markdown; charset=utf-8');
    assert.deepEqual(Buffer.from(file.bytes), bytes);
    assert.equal(parts.get('vacío').bytes.length, 0);
  });

  it('find the boundary of a multipart content type only', () => {
    for (const [type, boundary] of [
      ['multipart/form-data; boundary=abc', 'abc'],
      ['Multipart/Form-Data; charset=utf-8; boundary="a b;c"', 'a b;c'],
      ['multipart/form-data', null],
      ['application/json; boundary=abc', null],
      [undefined, null],
    ]) assert.equal(boundaryOf(type), boundary, String(type));
  });

  it('refuse bodies that are cut short or name no field', () => {
    const part = '--b\r\nContent-Disposition: form-data; name="x"\r\n\r\nvalor';
    for (const [what, text] of [
      ['no boundary', 'valor'],
      ['a part never closed', part],
      ['a part without the end of its headers', '--b\r\nContent-Disposition: form-data; name="x"\r\n'],
      ['a part naming no field', '--b\r\nContent-Disposition: form-data\r\n\r\nvalor\r\n--b--'],
      ['a boundary followed by other text', '--bx\r\n'],
    ]) assert.throws(() => parseMultipart(Buffer.from(text), 'b'), Error, what);
    assert.deepEqual(parseMultipart(Buffer.from(`${part}\r\n--b--\r\n`), 'b').get('x'), { value: 'valor' });
  });
});
