// A start with a notes folder and a long note restored, as a teacher's program starts most days:
// one home folder holding a notes folder of many small notes and the 10,000-line note (the
// program takes a notes folder only inside the user's home). The program's own state, with the
// folder chosen and the note open, is made once by a driven run that closes as a user closes it;
// each start then gets a copy of it, and the note as it was.
import { cp, lstat, mkdir, readdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { closeLikeUser, startProgram } from '../harness.mjs';
import { outlineNote } from './noteText.mjs';
import { chooseNotesFolder, rowOf } from './programRun.mjs';
import { removeScratch } from './scratchFolder.mjs';

export const noteName = 'Diez mil líneas.md';

// The keyring's socket goes with its daemon.
const notSocket = async (path) => !(await lstat(path)).isSocket();

/**
 * Makes `work`/home with the notes folder: `count` small notes named so that they sort after
 * the long note. Answers {home, folder, notePath, noteText, freshNote(), clearHome()}.
 */
export async function notesHome(work, count) {
  const home = join(work, 'home');
  const folder = join(home, 'Notas');
  const notePath = join(folder, noteName);
  const noteText = outlineNote(10000);
  await mkdir(folder, { recursive: true });
  for (let i = 1; i <= count; i++) {
    await writeFile(join(folder, `Tema ${String(i).padStart(4, '0')}.md`), outlineNote(12 + (i % 20), i + 10));
  }
  const freshNote = () => writeFile(notePath, noteText);
  await freshNote();
  return {
    home,
    folder,
    notePath,
    noteText,
    freshNote,
    /** Everything in the home folder but the notes folder goes. */
    async clearHome() {
      for (const entry of await readdir(home)) if (entry !== 'Notas') await removeScratch(join(home, entry));
    },
  };
}

/**
 * The program's state with the folder chosen and the long note open, kept in `template`
 * (copied over the home by `restore()`); with the size of the editor box it showed.
 */
export async function programState(notes, template) {
  const program = await startProgram({ home: notes.home });
  let box;
  try {
    const { driver } = program;
    await chooseNotesFolder(program, notes.folder);
    await (await rowOf(driver, notes.notePath)).click();
    await driver.wait(
      async () =>
        driver.executeScript(
          'return document.querySelector(".cm-content")?.textContent.includes(arguments[0]) ?? false;',
          notes.noteText.split('\n')[2].slice(0, 40),
        ),
      60000,
      'the note in the editor',
    );
    box = await driver.executeScript(`
      const box = document.querySelector('.cm-editor').getBoundingClientRect();
      return [Math.round(box.width), Math.round(box.height)];`);
    await closeLikeUser(program);
    if ((await program.exitCode(20000)) !== 0) throw new Error('the program did not end cleanly');
    await mkdir(template, { recursive: true });
    for (const entry of await readdir(notes.home)) {
      if (entry !== 'Notas')
        await cp(join(notes.home, entry), join(template, entry), { recursive: true, filter: notSocket });
    }
  } finally {
    await program.stop();
    await removeScratch(program.state);
    await notes.clearHome();
  }
  return {
    box,
    /** The home as the program left it, with the note as it was. */
    async restore() {
      await notes.clearHome();
      await notes.freshNote();
      await cp(template, notes.home, { recursive: true });
    },
  };
}
