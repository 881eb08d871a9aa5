// A loopback HTTP server for the benchmarks: each address prefix maps to a folder; the first
// route with that file answers. `rewrite(path, body)` may change a served HTML file's text (the start-up
// benchmark adds its paint probe that way).
import { readFile, stat } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, resolve, sep } from 'node:path';

const mediaTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.md': 'text/markdown; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
};

async function fileFor(folder, relative) {
  const root = resolve(folder);
  const file = resolve(root, '.' + relative);
  if (file !== root && !file.startsWith(root + sep)) return null;
  try {
    return (await stat(file)).isFile() ? file : null;
  } catch {
    return null;
  }
}

/** Serves `routes` ([[prefix, folder]…]) on 127.0.0.1; answers {base, close()}. */
export async function serveFolders(routes, { rewrite } = {}) {
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://127.0.0.1').pathname);
    for (const [prefix, folder] of routes) {
      if (!path.startsWith(prefix)) continue;
      const file = await fileFor(folder, '/' + path.slice(prefix.length));
      if (file === null) continue;
      let body = await readFile(file);
      if (rewrite && extname(file) === '.html') body = Buffer.from(rewrite(path, body.toString('utf8')));
      response.writeHead(200, {
        'content-type': mediaTypes[extname(file)] ?? 'application/octet-stream',
        'content-length': body.length,
        'cache-control': 'no-store',
      });
      response.end(body);
      return;
    }
    response.writeHead(404).end();
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((done) => server.close(done)),
  };
}
