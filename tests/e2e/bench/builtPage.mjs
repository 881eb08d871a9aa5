// The built page a program binary embeds, and the size of its scripts.
import { readdir, readFile } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const top = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');

/** The page folder `binary` was built with: TESSARO_PAGE_DIST, else its build's CMake cache. */
export async function pageFolderOf(binary) {
  if (process.env.TESSARO_PAGE_DIST) return resolve(process.env.TESSARO_PAGE_DIST);
  try {
    const cache = await readFile(join(dirname(binary), 'CMakeCache.txt'), 'utf8');
    const entry = /^TESSARO_DIST:PATH=(.*)$/m.exec(cache);
    if (entry) return entry[1];
  } catch {
    /* not next to its build folder */
  }
  return join(top, 'dist');
}

/**
 * The script index.html loads first (the main chunk) and all scripts together, each with its
 * size as built and gzip-compressed: {main: {name, bytes, gzipBytes}, all: {count, bytes, gzipBytes}}.
 */
export async function scriptSizes(folder) {
  const html = await readFile(join(folder, 'index.html'), 'utf8');
  const src = /<script[^>]*type="module"[^>]*src="([^"]+)"/.exec(html)?.[1];
  if (!src) throw new Error(`no module script in ${join(folder, 'index.html')}`);
  const measure = async (file) => {
    const body = await readFile(file);
    return { bytes: body.length, gzipBytes: gzipSync(body, { level: 9 }).length };
  };
  const main = { name: src.replace(/^\.?\//, ''), ...(await measure(join(folder, src))) };
  const all = { count: 0, bytes: 0, gzipBytes: 0 };
  for (const name of await readdir(join(folder, 'assets'))) {
    if (!name.endsWith('.js')) continue;
    const size = await measure(join(folder, 'assets', name));
    all.count += 1;
    all.bytes += size.bytes;
    all.gzipBytes += size.gzipBytes;
  }
  return { main, all };
}
