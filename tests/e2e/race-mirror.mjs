// Races of the mirror between two computers of one account: two copies of the real program (A and
// B), each with its own home and notes folder, signed in to the cloud stand-in, and a writer that
// replaces cloud files through the files API as a third side. Each round makes a new note that
// every side settles on, then races two edits of it, the second started a gap of 0 to 2 s (drawn
// from the seed) after the first; odd rounds start with A's, even rounds with the other side's.
// Then both programs are asked for passes until the round's files stop changing, and the round is
// judged:
// - a version typed in the round is lost when afterwards no file of either notes folder (copies
//   included, whatever their names), no cloud file and no Trash holds exactly its text; a version
//   that a later edit replaced after seeing it (in the editor, or in the cloud for the writer
//   through the API) is not lost;
// - both notes folders and the cloud must hold the same files of the round with the same texts.
//
//   xvfb-run -a -s "-screen 0 1400x1000x24" node race-mirror.mjs [series] [rounds] [seed]
//
// series is a race, several joined by commas, or "all" (the default); rounds defaults to 30:
//   replace         A and B each type a version of the note;
//   outside         A types a version, the writer through the files API replaces the cloud file;
//   delete          A deletes the note from the sidebar (it goes to the Trash), B types a version;
//   delete-outside  A deletes it, the writer through the files API replaces it;
//   move            A renames the note in the sidebar, B types a version;
//   move-outside    A renames it, the writer through the files API replaces it;
//   offline         A and B go offline, each types a version, and they come back online
//                   together, 0 to 0.25 s apart.
//
// Versions are typed in the real editor (the note open, Ctrl+A, the text) and saved with Ctrl+S,
// so that the mirror hears of them as of a user's edit; a delete and a rename go through the
// sidebar, which tells the mirror. Each side asks for a pass (the window's return to the front)
// right after its edit is on disk. Each race runs as a series of its own, with its own account and
// two new programs; the series run one after another.
//
// Without TESSARO_CLOUD_STANDIN a stand-in is started for the run (tests/e2e/cloud.mjs).
// race-mirror.test.mjs runs a few rounds of each race as part of the end-to-end tests.
import { createHash } from 'node:crypto';
import { readdir, readFile, writeFile } from 'node:fs/promises';
import { basename, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Key } from 'selenium-webdriver';
import { otherComputer, useCloud } from './cloud.mjs';
import { exists, startComputer } from './cloudProgram.mjs';
import { eventually, scaledLimit } from './harness.mjs';
import { seededRandom as generator } from './seededRandom.mjs';

export const raceNames = ['replace', 'outside', 'delete', 'delete-outside', 'move', 'move-outside', 'offline'];
// The longest gap between the two actions of a round; the two computers that come back online
// "together" do so within a quarter of a second.
const maxGapMs = { offline: 250 };
const defaultMaxGapMs = 2000;
// The round's files must stay the same over this many cycles, in each of which both programs
// have begun two passes (so that one whole pass of each ran inside it).
const quietCycles = 2;
const settleTimeoutMs = scaledLimit(120_000);

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const sha256 = (text) => createHash('sha256').update(text, 'utf8').digest('hex');
const sorted = (record) => JSON.stringify(Object.entries(record).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));

/** The files of round `round`: its note, the note's copies and its new name, whatever folder. */
const ofRound = (round) => (path) => new RegExp(`^Ronda ${round}(?![0-9])`).test(basename(path));

/** Every file below `folder` (hidden entries left out) that `wanted` takes, by its path below it, with its text. */
async function filesBelow(folder, wanted = () => true) {
  const files = {};
  async function walk(at) {
    let entries;
    try {
      entries = await readdir(at, { withFileTypes: true });
    } catch (error) {
      if (error.code === 'ENOENT') return;
      throw error;
    }
    for (const entry of entries) {
      if (entry.name.startsWith('.')) continue;
      const path = join(at, entry.name);
      if (entry.isDirectory()) await walk(path);
      else if (entry.isFile() && wanted(relative(folder, path))) {
        // A file can go between the listing and the read (the Trash, a rename).
        const text = await readFile(path, 'utf8').catch((error) =>
          error.code === 'ENOENT' ? undefined : Promise.reject(error),
        );
        if (text !== undefined) files[relative(folder, path)] = text;
      }
    }
  }
  await walk(folder);
  return files;
}

const digestsOf = (files) => Object.fromEntries(Object.entries(files).map(([path, text]) => [path, sha256(text)]));

// Counts the page's listings of the cloud's folders, with which every mirror pass begins; one
// more listing also means that the pass before it has ended, since passes never overlap.
const listingCounter = `
  if (window.__mirrorListings === undefined) {
    window.__mirrorListings = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) if (entry.name.includes('/rest/v1/rq_folders')) window.__mirrorListings += 1;
      performance.clearResourceTimings();
    }).observe({ type: 'resource', buffered: true });
  }`;
const listings = (computer) => computer.driver.executeScript('return window.__mirrorListings');

/** Asks `computer` for passes until `count` more have begun; false when `deadline` came first. */
async function passes(computer, count, deadline) {
  for (let pass = 0; pass < count; pass++) {
    const before = await listings(computer);
    let askedAt = 0;
    while ((await listings(computer)) <= before) {
      if (Date.now() > deadline) return false;
      // A pass asked for while one runs follows it; asking again only covers a request the
      // page merged into a pass that had already listed.
      if (Date.now() - askedAt > 2000) {
        askedAt = Date.now();
        await computer.syncNow();
      }
      await sleep(25);
    }
  }
  return true;
}

/** Asks both programs for passes until `state` () stays the same; answers {settled, ms}. */
async function settle(computers, state) {
  const started = Date.now();
  const deadline = started + settleTimeoutMs;
  let last = await state();
  for (let quiet = 0; quiet < quietCycles;) {
    const ran = await Promise.all(computers.map((computer) => passes(computer, 2, deadline)));
    if (!ran.every(Boolean)) return { settled: false, ms: Date.now() - started };
    const now = await state();
    quiet = now === last ? quiet + 1 : 0;
    last = now;
  }
  return { settled: true, ms: Date.now() - started };
}

const rowSelector = (path) => `.tree-row[title=${JSON.stringify(path)}]`;

/** The sidebar's row of the note at `path` below the notes folder, scrolled into view. */
async function treeRow(computer, path) {
  const row = await eventually(
    () =>
      computer.driver.executeScript(
        `window.dispatchEvent(new Event('editor-tree-refresh'));
     const row = document.querySelector(arguments[0]);
     row?.scrollIntoView({ block: 'center' });
     return row;`,
        rowSelector(computer.at(path)),
      ),
    `the row of ${path}`,
  );
  return row;
}

const editorText = (computer) =>
  computer.driver.executeScript('return document.querySelector(".cm-content")?.textContent ?? null');

async function openInEditor(computer, path, text) {
  await (await treeRow(computer, path)).click();
  await eventually(async () => (await editorText(computer)) === text, `${path} in the editor`, 20000);
}

// Each edit of a race is made in two steps. `prepare` readies it where nobody learns of it yet:
// the text typed over the note but not saved, the delete's confirmation shown, the new name
// typed in the rename box. `commit` makes it (Ctrl+S, "Borrar", Enter, a write through the files
// API), waits until it is on the disk or in the cloud and asks for a pass. The gap of a round
// separates the two commits, which take a few milliseconds each: a typed edit would otherwise
// reach the disk a second after its last key, when the autosave writes it, and move every race
// with a side that does not type by that second.
const prepareLeadMs = 600; // before the commit: enough to type a version, short of the autosave's second

/** Typing a version over the whole note open in the editor; `prepare` answers the text it replaced. */
function typeVersion(computer, round, text) {
  const { driver } = computer;
  return {
    async prepare() {
      const shown = await driver.executeScript(
        'const editor = document.querySelector(".cm-content"); editor.focus(); return editor.textContent;',
      );
      await driver
        .actions({ async: true })
        .keyDown(Key.CONTROL)
        .sendKeys('a')
        .keyUp(Key.CONTROL)
        .sendKeys(text)
        .perform();
      return shown;
    },
    async commit() {
      await driver.actions({ async: true }).keyDown(Key.CONTROL).sendKeys('s').keyUp(Key.CONTROL).perform();
      await eventually(
        async () => Object.values(await filesBelow(computer.notes, ofRound(round))).includes(text),
        `"${text}" saved`,
        30000,
      );
      await computer.syncNow();
    },
  };
}

/** Picks `label` in the sidebar's menu of the note at `path`. */
async function treeMenu(computer, path, label) {
  const { driver } = computer;
  await driver
    .actions({ async: true })
    .contextClick(await treeRow(computer, path))
    .perform();
  const item = await eventually(
    () =>
      driver.executeScript(
        'return [...document.querySelectorAll(".tree-menu [role=menuitem]")].find((b) => b.textContent === arguments[0]) ?? null',
        label,
      ),
    `"${label}" in the menu of ${path}`,
  );
  await item.click();
}

function deleteInSidebar(computer, path) {
  let erase;
  return {
    async prepare() {
      await treeMenu(computer, path, 'Borrar nota…');
      erase = await eventually(
        () =>
          computer.driver.executeScript(
            'return [...document.querySelectorAll(".delete-entry-dialog button")].find((b) => b.textContent === "Borrar") ?? null',
          ),
        'the confirmation',
      );
    },
    async commit() {
      await erase.click();
      await eventually(async () => !(await exists(computer.at(path))), `${path} in the Trash`, 20000);
      await computer.syncNow();
    },
  };
}

// The note is open already (see the round), so that the first click of the double click opens
// nothing, and no pass asked for by an opening refreshes the tree under the rename box.
function renameInSidebar(computer, path, name) {
  const { driver } = computer;
  return {
    async prepare() {
      await driver
        .actions({ async: true })
        .doubleClick(await treeRow(computer, path))
        .perform();
      await eventually(
        () => driver.executeScript('return document.activeElement?.getAttribute("aria-label") === "Nombre de la nota"'),
        'the rename box',
      );
      // The box opens with the name selected.
      await driver.actions({ async: true }).sendKeys(name).perform();
    },
    async commit() {
      await driver.actions({ async: true }).sendKeys(Key.ENTER).perform();
      await eventually(
        async () => !(await exists(computer.at(path))) && (await exists(computer.at(`${name}.md`))),
        `${path} renamed`,
        20000,
      );
      await computer.syncNow();
    },
  };
}

/** Prepares `action` shortly before `commitAt` (a time) and commits it then; answers when the commit began. */
async function actAt(action, commitAt) {
  await sleep(commitAt - prepareLeadMs - Date.now());
  await action.prepare?.();
  await sleep(commitAt - Date.now());
  const began = Date.now();
  await action.commit();
  return began;
}

/** Every text in the Trash of the program's home. */
async function trashTexts(computer) {
  return Object.values(await filesBelow(join(computer.program.home, '.local', 'share', 'Trash', 'files')));
}

/**
 * Runs the races `races` (names of raceNames), `rounds` rounds each, one series after another.
 * Answers one result per race: {race, rounds, typed, lost, overwritten, inTrash, refused, differ,
 * unsettled, sameAtEnd, ms}, where lost, inTrash and differ list {round, gapMs (as measured),
 * first, ...}.
 */
export async function runRaces({
  races = raceNames,
  rounds,
  seed = 1 + Math.floor(Math.random() * 2 ** 30),
  log = () => {},
}) {
  const unknown = races.filter((race) => !raceNames.includes(race));
  if (unknown.length > 0) throw new Error(`no race named ${unknown.join(', ')} (races: ${raceNames.join(', ')})`);
  log(`seed ${seed}`);
  const cloud = await useCloud();
  try {
    await cloud.standin.reset();
    const results = [];
    for (const race of races) {
      // Each race draws from its own sequence, so that one run alone repeats its gaps.
      results.push(
        await raceSeries({
          standin: cloud.standin,
          race,
          rounds,
          random: generator(seed + raceNames.indexOf(race)),
          log,
        }),
      );
    }
    return results;
  } finally {
    await cloud.stop();
  }
}

// Who acts in each race besides A, whose notes are open in the editors, and what A does.
const raceSides = {
  replace: { other: 'B', open: ['A', 'B'], act: 'type' },
  outside: { other: 'the files API', open: ['A'], act: 'type' },
  delete: { other: 'B', open: ['B'], act: 'delete' },
  'delete-outside': { other: 'the files API', open: [], act: 'delete' },
  move: { other: 'B', open: ['A', 'B'], act: 'move' },
  'move-outside': { other: 'the files API', open: ['A'], act: 'move' },
  offline: { other: 'B', open: ['A', 'B'], act: 'offline' },
};

async function raceSeries({ standin, race, rounds, random, log }) {
  const started = Date.now();
  const account = { email: `carrera.${race}@escuela.edu`, password: `clave de prueba ${race}` };
  const ids = await standin.addTeacher({ ...account, name: race, role: 'teacher' });
  const writer = await otherComputer(standin, { ...account, institutionId: ids.institutionId });
  const tag = () =>
    Array.from({ length: 4 }, () => 'abcdefghijkmnpqrstuvwxyz23456789'[Math.floor(random() * 32)]).join('');
  const result = {
    race,
    rounds,
    typed: 0,
    lost: [],
    overwritten: [],
    inTrash: [],
    refused: [],
    differ: [],
    unsettled: [],
    sameAtEnd: false,
    ms: 0,
  };
  const sides = {};
  try {
    sides.A = await startComputer({ account });
    sides.B = await startComputer({ account });
    for (const computer of [sides.A, sides.B]) await computer.driver.executeScript(listingCounter);
    const computers = [sides.A, sides.B];
    for (let round = 1; round <= rounds; round++) {
      const drawnGapMs = Math.floor(random() * ((maxGapMs[race] ?? defaultMaxGapMs) + 1));
      const first = round % 2 === 1 ? 'A' : raceSides[race].other;
      const outcome = await raceRound({ race, round, sides, computers, writer, gapMs: drawnGapMs, first, tag });
      // The gap as it was, between the beginnings of the two commits.
      const at = { round, gapMs: outcome.measuredGapMs, first };
      const { typed, lost, same, settled } = outcome;
      result.typed += typed.length;
      result.lost.push(...lost.map((version) => ({ ...at, ...version })));
      result.overwritten.push(...outcome.overwritten.map((version) => ({ ...at, ...version })));
      result.inTrash.push(...outcome.inTrash.map((version) => ({ ...at, ...version })));
      result.refused.push(...outcome.refused.map((text) => ({ ...at, text })));
      if (!same) result.differ.push({ ...at, files: outcome.files });
      if (!settled) result.unsettled.push(at);
      log(
        `${race}, round ${round} (${first} first, gap ${at.gapMs} ms): ${typed.length} typed, ${lost.length} lost` +
          `${lost.length > 0 ? ` (${lost.map((version) => `"${version.text}"`).join(', ')})` : ''}, ` +
          `${same ? 'the same files on both disks and in the cloud' : `the files differ: ${outcome.files}`}, ` +
          `${settled ? `settled in ${(outcome.settleMs / 1000).toFixed(1)} s` : `still changing after ${settleTimeoutMs / 1000} s`}`,
      );
    }

    // Every round together: the whole tree of both notes folders and of the cloud.
    const whole = async () => {
      const [onA, onB, inCloud] = await Promise.all([
        filesBelow(sides.A.notes),
        filesBelow(sides.B.notes),
        writer.digests(),
      ]);
      return [sorted(digestsOf(onA)), sorted(digestsOf(onB)), sorted(inCloud)];
    };
    await settle(computers, async () => JSON.stringify(await whole()));
    const [wholeA, wholeB, wholeCloud] = await whole();
    result.sameAtEnd = wholeA === wholeB && wholeA === wholeCloud;
  } finally {
    await sides.A?.stop();
    await sides.B?.stop();
  }
  result.ms = Date.now() - started;
  return result;
}

/**
 * One round: a new note "Ronda N.md" settled on every side, the race, the settling, the judgement
 * (see judge), with refused: [text], settled, settleMs and measuredGapMs.
 */
async function raceRound({ race, round, sides, computers, writer, gapMs, first, tag }) {
  const { A, B } = sides;
  const inRound = ofRound(round);
  const path = `Ronda ${round}.md`;
  const roundFiles = async () => {
    const [onA, onB, inCloud] = await Promise.all([
      filesBelow(A.notes, inRound),
      filesBelow(B.notes, inRound),
      writer.digests(),
    ]);
    return { onA, onB, inCloud: Object.fromEntries(Object.entries(inCloud).filter(([file]) => inRound(file))) };
  };
  const state = async () => {
    const { onA, onB, inCloud } = await roundFiles();
    return JSON.stringify([sorted(digestsOf(onA)), sorted(digestsOf(onB)), sorted(inCloud)]);
  };

  // The note, the same on every side and open where it is typed in, before the race.
  const common = `Ronda ${round}: texto común ${tag()}`;
  await writeFile(A.at(path), common);
  await A.syncNow();
  await B.until(
    async () => (await readFile(B.at(path), 'utf8').catch(() => undefined)) === common,
    `${path} on B`,
    60000,
  );
  for (const side of raceSides[race].open) await openInEditor(sides[side], path, common);
  const ready = await settle(computers, state);
  const [readyA, readyB, readyCloud] = JSON.parse(await state());
  if (!ready.settled || readyA !== readyB || readyA !== readyCloud)
    throw new Error(`${race}, round ${round}: the sides did not settle on the new note`);

  const typed = []; // {side, text}
  const seen = new Set(); // texts (of the editor) and digests (of the cloud) that a later edit replaced after seeing them
  const refused = [];
  const type = (side) => {
    const text = `${side} r${round} ${tag()}`;
    const typing = typeVersion(sides[side], round, text);
    return {
      async prepare() {
        seen.add(await typing.prepare());
        typed.push({ side, text });
      },
      commit: typing.commit,
    };
  };
  const replaceInCloud = () => ({
    async commit() {
      const text = `API r${round} ${tag()}`;
      try {
        seen.add(await writer.replace(path, text));
        typed.push({ side: 'the files API', text });
      } catch (error) {
        if (error.status !== 404) throw error;
        refused.push(text); // the note had gone from the cloud, and the writer was told so
      }
    },
  });
  const other = raceSides[race].other === 'B' ? type('B') : replaceInCloud();
  let actions;
  switch (raceSides[race].act) {
    case 'type':
      actions = [type('A'), other];
      break;
    case 'delete':
      actions = [deleteInSidebar(A, path), other];
      break;
    case 'move':
      actions = [renameInSidebar(A, path, `Ronda ${round} movida`), other];
      break;
    case 'offline': {
      await Promise.all([A.setOnline(false), B.setOnline(false)]);
      for (const edit of [type('A'), type('B')]) {
        await edit.prepare();
        await edit.commit();
      }
      actions = [{ commit: () => A.setOnline(true) }, { commit: () => B.setOnline(true) }];
      break;
    }
  }
  if (first !== 'A') actions.reverse();
  const firstAt = Date.now() + prepareLeadMs;
  const [firstBegan, secondBegan] = await Promise.all([actAt(actions[0], firstAt), actAt(actions[1], firstAt + gapMs)]);
  const measuredGapMs = secondBegan - firstBegan;

  const { settled, ms: settleMs } = await settle(computers, state);
  return {
    ...(await judge({ sides, writer, roundFiles, typed, seen, common })),
    refused,
    settled,
    settleMs,
    measuredGapMs,
  };
}

/**
 * The round's versions looked for everywhere, and its files compared: {typed, lost, overwritten,
 * inTrash: [{side, text}], same, files (what each side holds, in words)}.
 */
async function judge({ sides: { A, B }, writer, roundFiles, typed, seen, common }) {
  const { onA, onB, inCloud } = await roundFiles();
  // A version is looked for in every file, whatever its name.
  const onDisks = new Set([...Object.values(await filesBelow(A.notes)), ...Object.values(await filesBelow(B.notes))]);
  const inCloudDigests = new Set(Object.values(await writer.digests()));
  const trash = new Set([...(await trashTexts(A)), ...(await trashTexts(B))]);
  const outcome = { typed, lost: [], overwritten: [], inTrash: [] };
  for (const version of typed) {
    if (onDisks.has(version.text) || inCloudDigests.has(sha256(version.text))) continue;
    if (seen.has(version.text) || seen.has(sha256(version.text))) outcome.overwritten.push(version);
    else if (trash.has(version.text)) outcome.inTrash.push(version);
    else outcome.lost.push(version);
  }
  outcome.same = sorted(digestsOf(onA)) === sorted(digestsOf(onB)) && sorted(digestsOf(onA)) === sorted(inCloud);
  const texts = {
    ...Object.fromEntries(typed.map(({ text }) => [sha256(text), text])),
    [sha256(common)]: 'the common text',
  };
  const held = (files) =>
    Object.entries(files)
      .sort()
      .map(([file, digest]) => `${file}: ${texts[digest] ?? 'another text'}`)
      .join(', ') || 'nothing';
  outcome.files = `A ${held(digestsOf(onA))}; B ${held(digestsOf(onB))}; cloud ${held(inCloud)}`;
  return outcome;
}

/** The figures of one series, in a few lines. */
export function describeSeries(result) {
  const where = (list) =>
    list
      .map(
        (item) =>
          `round ${item.round} (${item.first} first, gap ${item.gapMs} ms)` +
          `${item.text === undefined ? '' : ` "${item.text}"`}`,
      )
      .join('; ');
  const lines = [
    `${result.race}: ${result.rounds} rounds, ${result.typed} versions typed, ${result.lost.length} lost` +
      `${result.lost.length > 0 ? `: ${where(result.lost)}` : ''}`,
  ];
  lines.push(
    `  rounds whose files differ on the disks and in the cloud: ${result.differ.length}${result.differ.length > 0 ? `: ${where(result.differ)}` : ''}`,
  );
  if (result.unsettled.length > 0)
    lines.push(`  rounds still changing after ${settleTimeoutMs / 1000} s of passes: ${where(result.unsettled)}`);
  if (result.inTrash.length > 0) lines.push(`  versions kept only in a Trash: ${where(result.inTrash)}`);
  if (result.overwritten.length > 0)
    lines.push(`  versions replaced by an edit that had seen them: ${where(result.overwritten)}`);
  if (result.refused.length > 0)
    lines.push(`  writes through the files API refused, the note gone: ${result.refused.length}`);
  lines.push(
    `  every file the same on both disks and in the cloud at the end: ${result.sameAtEnd ? 'yes' : 'no'}; ${Math.round(result.ms / 1000)} s`,
  );
  return lines.join('\n');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const races = !process.argv[2] || process.argv[2] === 'all' ? raceNames : process.argv[2].split(',');
  const rounds = Number(process.argv[3] ?? 30);
  const seed = process.argv[4] === undefined ? undefined : Number(process.argv[4]);
  const results = await runRaces({ races, rounds, seed, log: (line) => console.log(line) });
  console.log('');
  for (const result of results) console.log(describeSeries(result));
  const lost = results.reduce((sum, result) => sum + result.lost.length, 0);
  const typed = results.reduce((sum, result) => sum + result.typed, 0);
  const differ = results.reduce((sum, result) => sum + result.differ.length, 0);
  console.log(
    `in all: ${typed} versions typed, ${lost} lost; ${differ} of ${rounds * results.length} rounds with files that differ`,
  );
}
