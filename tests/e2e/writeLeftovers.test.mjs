// The temporary files of writes that were cut short, left in a folder that nothing is written
// into again, go when the program starts on its notes folder; nothing else does.
import assert from 'node:assert/strict';
import { mkdir, stat, utimes, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { closeLikeUser, eventually, startProgram } from './harness.mjs';

const exists = (path) =>
  stat(path).then(
    () => true,
    () => false,
  );
const hoursAgo = (hours) => new Date(Date.now() - hours * 3600 * 1000);

const programs = [];
after(async () => {
  for (const program of programs) await program.stop();
});

test('a start on the stored notes folder removes its own hour-old leftovers anywhere below it, and only those', async () => {
  const first = await startProgram();
  programs.push(first);
  const notes = join(first.home, 'Notas');
  await mkdir(join(notes, 'Clases', 'Unidad 1'), { recursive: true });
  await writeFile(join(first.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: notes }]));
  const { driver } = first;
  const choose = await eventually(
    () =>
      driver.executeScript(
        'return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Elegir otra carpeta…") ?? null',
      ),
    'the first-run question',
    20000,
  );
  await choose.click();
  await eventually(
    () => driver.executeScript('return localStorage.getItem("corvela_editor_tabs")?.includes("Notas")'),
    'the chosen folder kept',
  );
  await closeLikeUser(first);
  assert.equal(await first.exitCode(), 0);

  const files = {
    old: [join(notes, 'Clases', 'Unidad 1', '.plan.md.tessaro-tmp-0a1b2c3d'), hoursAgo(2)],
    oldAtTheTop: [join(notes, '.a.md.tessaro-tmp-ffff0000'), hoursAgo(30)],
    fresh: [join(notes, 'Clases', '.plan.md.tessaro-tmp-12345678'), hoursAgo(0.5)],
    lookAlike: [join(notes, 'Clases', '.plan.md.tessaro-tmp-0a1b'), hoursAgo(2)],
    note: [join(notes, 'Clases', 'plan.md'), hoursAgo(2)],
  };
  for (const [path, time] of Object.values(files)) {
    await writeFile(path, 'x');
    await utimes(path, time, time);
  }

  const second = await startProgram({ home: first.home });
  programs.push(second);
  await eventually(
    async () => !(await exists(files.old[0])) && !(await exists(files.oldAtTheTop[0])),
    'the old leftovers to go',
    20000,
  );
  for (const kept of ['fresh', 'lookAlike', 'note']) assert.ok(await exists(files[kept][0]), kept);
  assert.match(await second.output(), /removed 2 leftovers of interrupted writes below /);
});
