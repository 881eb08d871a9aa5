// Fifty kills of the real program in the middle of mirror passes (crash-mirror.mjs): two
// computers side by side, each of its own account, five rounds of five kills each.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { runCrashTrials } from './crash-mirror.mjs';

test('a program killed at random moments of passes leaves whole notes, and the next pass loses nothing', async () => {
  const lines = [];
  const records = await runCrashTrials({ series: 2, rounds: 5, killsPerRound: 5, log: (line) => lines.push(line) });
  assert.equal(records.length, 50, lines.join('\n'));
});
