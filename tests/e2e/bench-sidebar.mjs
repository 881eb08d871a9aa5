// Benchmark, not a test: time from a page load to the sidebar showing a notes folder of 10,000
// notes in 500 folders, with the folders closed (500 rows) and with all of them open (10,500
// rows), as medians of several loads. Run under Xvfb: xvfb-run -a node bench-sidebar.mjs [runs]
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { startProgram } from './harness.mjs';

const runs = Number(process.argv[2] ?? 5);
const folderCount = 500;
const notesPerFolder = 20;

async function makeNotesFolder(root) {
  const folders = [];
  for (let f = 0; f < folderCount; f++) {
    const folder = join(root, `Carpeta ${String(f).padStart(3, '0')}`);
    folders.push(folder);
    await mkdir(folder, { recursive: true });
    await Promise.all(Array.from({ length: notesPerFolder }, (_, n) =>
      writeFile(join(folder, `Nota ${n}.md`), `# Nota ${n}\n\nTexto de la nota ${n} de la carpeta ${f}.\n`)));
  }
  return folders;
}

// Milliseconds from the navigation's start to the first poll that sees `rows` rows drawn.
async function timeToRows(driver, rows) {
  await driver.navigate().refresh();
  return driver.wait(async () => driver.executeScript(`
    const drawn = document.querySelectorAll('.tree-row').length;
    return drawn >= arguments[0] ? performance.now() : null;`, rows), 120000, 'the tree rows', 10);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const program = await startProgram();
try {
  const notes = join(program.home, 'Notas');
  const folders = await makeNotesFolder(notes);
  const { driver } = program;
  // The notes folder is chosen once, as a user would at first start; the page keeps it.
  await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: notes }]));
  const choose = await driver.wait(async () => driver.executeScript(
    'return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Elegir otra carpeta…") ?? null'),
  20000, 'the first-run question');
  await choose.click();
  await driver.wait(async () => driver.executeScript(
    'return document.querySelectorAll(".tree-row").length >= arguments[0]', folderCount), 120000, 'the first listing');
  const remember = (open) => driver.executeScript(
    "localStorage.setItem('corvela_editor_barra_abiertas', JSON.stringify(arguments[0]));", open);

  const figures = {};
  for (const [name, open, rows] of [
    ['folders closed', [], folderCount],
    ['all folders open', folders, folderCount * (notesPerFolder + 1)],
  ]) {
    const times = [];
    for (let i = 0; i < runs; i++) {
      await remember(open);
      times.push(await timeToRows(driver, rows));
    }
    figures[name] = { rows, medianMs: Math.round(median(times)), runsMs: times.map(Math.round) };
  }
  console.log(`notes folder: ${folderCount * notesPerFolder} notes in ${folderCount} folders, ${runs} loads each`);
  for (const [name, figure] of Object.entries(figures)) {
    console.log(`${name}: ${figure.rows} rows drawn ${figure.medianMs} ms after the page load started (runs: ${figure.runsMs.join(', ')})`);
  }
} finally {
  await program.stop();
}
