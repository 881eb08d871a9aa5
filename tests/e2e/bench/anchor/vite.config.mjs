// Builds the bare editor page into build-bench/anchor with the page's own Vite, resolving the
// editor packages from web/node_modules so that both pages run the very same package code.
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..', '..', '..', '..');
const webModules = join(top, 'web', 'node_modules');

export default {
  root: here,
  base: './',
  logLevel: 'warn',
  resolve: {
    alias: [{ find: /^(@codemirror\/[^/]+|@lezer\/[^/]+)$/, replacement: `${webModules}/$1` }],
  },
  build: {
    outDir: join(top, 'build-bench', 'anchor'),
    emptyOutDir: true,
    // One chunk on purpose, like the program's page today.
    chunkSizeWarningLimit: 4096,
  },
};
