// Sizing MiniBrowser's web view to the program's: viewSize.c, built here into a GTK module that
// MiniBrowser loads through GTK_MODULES. Answers the environment that does it for `size`
// ("1200x800"); the module is built once per run, into `folder`.
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const source = join(dirname(fileURLToPath(import.meta.url)), 'anchor', 'viewSize.c');

export function buildViewSizeModule(folder) {
  const module = join(folder, 'viewSize.so');
  const gtk = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0'], { encoding: 'utf8' }).trim().split(/\s+/);
  execFileSync('cc', ['-shared', '-fPIC', '-O2', '-o', module, source, ...gtk]);
  // Modules the environment already loads stay loaded.
  const modules = [process.env.GTK_MODULES, module].filter(Boolean).join(':');
  return (size) => ({ GTK_MODULES: modules, TESSARO_ANCHOR_VIEW_SIZE: size });
}
