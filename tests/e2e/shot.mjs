import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { Key } from 'selenium-webdriver';
import { startProgram, eventually } from './harness.mjs';
const program = await startProgram();
const notes = join(program.home, 'Notas');
await mkdir(join(notes, 'Clases', 'Lunes'), { recursive: true });
await writeFile(join(notes, 'Clases', 'Lunes', 'Plan.md'), '# Plan\n\n- [ ] Corregir\n:::pill [ ] Tarea\n');
await writeFile(join(notes, 'Índice.md'), '# Índice\n\nVer [el plan](Clases/Lunes/Plan.md) y más texto para buscar.\n');
await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: notes }]));
const { driver } = program;
try {
  await driver.sleep(2000);
  await writeFile('/tmp/shot-welcome.png', await driver.takeScreenshot(), 'base64');
  const choose = await eventually(() => driver.executeScript('return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Elegir otra carpeta…") ?? null'), 'q');
  await choose.click();
  await driver.sleep(1000);
  await (await driver.findElement({ css: `.tree-row[title="${join(notes, 'Clases')}"]` })).click();
  await driver.sleep(300);
  await (await driver.findElement({ css: `.tree-row[title="${join(notes, 'Índice.md')}"]` })).click();
  await driver.sleep(800);
  await driver.actions({ async: true }).keyDown(Key.CONTROL).sendKeys('f').keyUp(Key.CONTROL).perform();
  await driver.sleep(300);
  await driver.actions({ async: true }).sendKeys('texto', Key.ENTER).perform();
  await driver.sleep(500);
  await writeFile('/tmp/shot-main.png', await driver.takeScreenshot(), 'base64');
  const row = await driver.findElement({ css: `.tree-row[title="${join(notes, 'Clases')}"]` });
  await driver.actions({ async: true }).contextClick(row).perform();
  await driver.sleep(300);
  await writeFile('/tmp/shot-menu.png', await driver.takeScreenshot(), 'base64');
  await driver.actions({ async: true }).sendKeys(Key.ESCAPE).perform();
  await driver.actions({ async: true }).sendKeys(Key.DELETE).perform();
  await driver.sleep(400);
  await writeFile('/tmp/shot-delete.png', await driver.takeScreenshot(), 'base64');
} finally {
  await program.stop();
}
