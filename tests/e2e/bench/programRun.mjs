// The program's side of the benchmarks: choosing the notes folder at the first-run question,
// finding an entry's row in the sidebar, and ending a run without leaving its files behind.
import { writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { removeScratch } from './scratchFolder.mjs';

/** Answers the first-run question with "Elegir otra carpeta…" and the dialog with `folder`. */
export async function chooseNotesFolder(program, folder) {
  const { driver } = program;
  await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: folder }]));
  const choose = await driver.wait(
    async () =>
      driver.executeScript(
        'return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Elegir otra carpeta…") ?? null',
      ),
    30000,
    'the first-run question',
  );
  await choose.click();
}

/** The selector of the sidebar row of `path`. */
export const rowSelector = (path) =>
  `.tree-row[data-path=${JSON.stringify(path)}], .tree-row[title=${JSON.stringify(path)}]`;

/** Waits for the row of `path` and answers it. */
export async function rowOf(driver, path, timeoutMs = 60000) {
  return driver.wait(
    async () => driver.executeScript('return document.querySelector(arguments[0]);', rowSelector(path)),
    timeoutMs,
    `the row of ${path}`,
  );
}

/** Ends the program and removes its home and state folder. */
export async function endRun(program) {
  await program.stop();
  // The window closes with the session; its last writes end before the process does.
  await program.exitCode(10000).catch(() => undefined);
  await removeScratch(program.state);
}
