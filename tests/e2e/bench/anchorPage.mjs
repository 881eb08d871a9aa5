// Builds the bare editor page (anchor/) with the page's own Vite and packages; answers its folder.
import { execFile } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..', '..', '..');

export async function buildAnchorPage() {
  await promisify(execFile)(
    join(top, 'web', 'node_modules', '.bin', 'vite'),
    ['build', '--config', join(here, 'anchor', 'vite.config.mjs')],
    { cwd: top },
  );
  return join(top, 'build-bench', 'anchor');
}
