// The mirror's races between two computers of one account (race-mirror.mjs): two rounds of each
// race, after which no typed version may be missing and both notes folders and the cloud must
// hold the same files.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { describeSeries, raceNames, runRaces } from './race-mirror.mjs';

test('two computers racing edits, deletes and renames of one note lose no version and end with the same files', async () => {
  const lines = [];
  const results = await runRaces({ races: raceNames, rounds: 2, log: (line) => lines.push(line) });
  const report = [...lines, ...results.map(describeSeries)].join('\n');
  assert.deepEqual(
    results.map((result) => result.race),
    raceNames,
    report,
  );
  assert.deepEqual(
    results.flatMap((result) => result.lost),
    [],
    report,
  );
  assert.deepEqual(
    results.flatMap((result) => result.differ.map((round) => `${result.race}, round ${round.round}`)),
    [],
    report,
  );
  assert.deepEqual(
    results.filter((result) => !result.sameAtEnd).map((result) => result.race),
    [],
    report,
  );
});
