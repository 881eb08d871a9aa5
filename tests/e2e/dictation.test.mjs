// Dictation in the real program: started from the editor's radial menu, recorded from a
// PulseAudio server of the test's own whose microphone is a pipe fed with speech made by
// espeak-ng, transcribed by the engine with the generated test model, and written into the note
// on disk.
import assert from 'node:assert/strict';
import { execFile, spawn } from 'node:child_process';
import { mkdir, mkdtemp, open, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { Key } from 'selenium-webdriver';
import { clickInWindow, consoleProblems, eventually, skipFolderQuestion, startProgram } from './harness.mjs';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const top = resolve(here, '..', '..');
// The generator of the test model, from the native build (tools/setup.sh builds it).
const modelMaker =
  process.env.TESSARO_VOICE_MODEL_MAKER ?? join(top, 'build', 'tests', 'fixtures', 'voice', 'make-voice-test-model');

// What the engine writes for any speech with the generated model.
const engineText = 'gimilo\u{FFFD} mimilo migipe zekanu';
const microphone = 'Micrófono de prueba';
const speechRate = 22050;

/** A PulseAudio server whose one input is a pipe source named like a microphone. */
async function startPulseAudio(folder) {
  const socket = join(folder, 'native');
  const fifo = join(folder, 'mic.fifo');
  const server = spawn(
    'pulseaudio',
    [
      '-n',
      '--daemonize=no',
      '--exit-idle-time=-1',
      '--disallow-exit',
      '--use-pid-file=no',
      '--log-target=stderr',
      '--log-level=error',
      '-L',
      `module-native-protocol-unix socket=${socket} auth-anonymous=1`,
      '-L',
      `module-pipe-source source_name=dictado file=${fifo} format=s16le rate=${speechRate} channels=1 ` +
        `source_properties='device.description="${microphone}"'`,
      '-L',
      'module-null-sink',
    ],
    { env: { ...process.env, HOME: folder, XDG_RUNTIME_DIR: folder }, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let log = '';
  server.stderr.on('data', (chunk) => {
    log += chunk;
  });
  const address = `unix:${socket}`;
  await eventually(
    async () => {
      const { stdout } = await run('pactl', ['-s', address, 'list', 'sources', 'short']);
      return stdout.includes('dictado');
    },
    `the PulseAudio server (${log})`,
    15000,
  );
  return { address, fifo, stop: () => server.kill() };
}

/** espeak-ng's speech as 16-bit mono samples at 22,050 Hz: the data chunk of its WAV file. */
async function speech(folder) {
  const wav = join(folder, 'speech.wav');
  await run('espeak-ng', ['-v', 'es', '-w', wav, 'Hola, esto es una prueba de dictado local.']);
  const bytes = await readFile(wav);
  for (let at = 12; at + 8 <= bytes.length;) {
    const size = bytes.readUInt32LE(at + 4);
    if (bytes.toString('ascii', at, at + 4) === 'data') return bytes.subarray(at + 8, at + 8 + size);
    at += 8 + size + (size & 1);
  }
  throw new Error('espeak-ng wrote no samples');
}

/**
 * One of the CPUs this process may run on. Pinned to it, the program's engine transcribes on one
 * thread: no pass waits on sibling threads that a crowded machine has left unscheduled.
 */
async function oneCpu() {
  const { stdout } = await run('taskset', ['-cp', String(process.pid)]);
  const cpus = stdout
    .slice(stdout.lastIndexOf(':') + 1)
    .trim()
    .split(',')
    .flatMap((part) => {
      const [first, last = first] = part.split('-').map(Number);
      return Array.from({ length: last - first + 1 }, (_, i) => first + i);
    });
  return cpus[process.pid % cpus.length];
}

/** Writes the samples into the pipe as a microphone gives them: 20 ms at a time, in real time. */
async function speak(fifo, pcm) {
  const pipe = await open(fifo, 'w');
  try {
    const piece = (speechRate / 50) * 2;
    const start = Date.now();
    for (let at = 0, n = 0; at < pcm.length; at += piece, n += 1) {
      await pipe.write(pcm.subarray(at, Math.min(at + piece, pcm.length)));
      const wait = start + (n + 1) * 20 - Date.now();
      if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    }
  } finally {
    await pipe.close();
  }
}

describe('dictation from the radial menu', () => {
  let scratch;
  let pulse;
  let program;
  let note;
  before(async () => {
    scratch = await mkdtemp(join(tmpdir(), 'tessaro-e2e-voice-'));
    pulse = await startPulseAudio(scratch);
    program = await startProgram({ env: { PULSE_SERVER: pulse.address, TESSARO_E2E_CPUS: String(await oneCpu()) } });
    const voiceData = join(program.home, '.local', 'share', 'com.kavrin.corvelaVoice');
    await mkdir(join(voiceData, 'models'), { recursive: true });
    await run(modelMaker, [join(voiceData, 'models', 'ggml-small-q8_0.bin')]);
    await writeFile(join(voiceData, 'settings.json'), JSON.stringify({ model_id: 'small-q8_0', language: 'es' }));
    note = join(program.home, 'Notas', 'Clase.md');
    await mkdir(dirname(note), { recursive: true });
    await writeFile(note, 'Dictado:');
    await writeFile(join(program.state, 'dialogs.json'), JSON.stringify([{ dialog: 'open', answer: note }]));
  });
  after(async () => {
    const output = await program?.output();
    await program?.stop();
    pulse?.stop();
    if (scratch) await rm(scratch, { recursive: true, force: true });
    if (output !== undefined) assert.deepEqual(consoleProblems(output), []);
  });

  const script = (code, ...args) => program.driver.executeScript(code, ...args);

  test('"Dictar" records the microphone and the engine\'s text lands in the note on disk', async () => {
    const { driver } = program;
    await eventually(() => script('return document.querySelector(".app .cm-content") !== null'), 'the frame', 15000);
    await skipFolderQuestion(driver);
    await driver.actions({ async: true }).keyDown(Key.CONTROL).sendKeys('o').keyUp(Key.CONTROL).perform();
    await eventually(
      async () => (await script('return document.querySelector(".cm-content").textContent')) === 'Dictado:',
      'the note in the editor',
    );
    // The microphone as the picker remembers it; the native side records from the device so named.
    await script('localStorage.setItem("corvela_editor_mic_label", arguments[0])', microphone);
    await script('document.querySelector(".cm-content").focus()');
    await driver
      .actions({ async: true })
      .keyDown(Key.CONTROL)
      .sendKeys(Key.END)
      .keyUp(Key.CONTROL)
      .sendKeys(' ')
      .perform();

    const [x, y] = await script(
      'const r = document.querySelector(".cm-content").getBoundingClientRect(); return [r.left + 40, r.top + 8]',
    );
    await clickInWindow(program, x, y, { button: 3, hold: ['Shift_L'] });
    const dictate = await eventually(
      () =>
        script(
          'const t = document.querySelector(\'.radial-sector[aria-label="Dictar"] text\'); if (!t) return null; const r = t.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]',
        ),
      'the radial menu',
    );
    await clickInWindow(program, dictate[0], dictate[1]);
    await eventually(
      () => script('return document.querySelector(".dictation-card .dict-time") !== null'),
      'the dictation card',
    );

    await speak(pulse.fifo, await speech(scratch));
    const done = await driver.findElement({ css: '.dictation-card .btn-primary' });
    assert.equal(await done.getText(), 'Listo');
    await done.click();
    await eventually(
      () => script('return document.querySelector(".dictation-overlay") === null'),
      'the transcription',
      120000,
    );
    assert.equal(await script('return document.querySelector(".toast")?.textContent ?? null'), null);
    await eventually(
      async () => (await readFile(note, 'utf8')) === `Dictado: ${engineText}`,
      'the dictation in the note on disk',
      15000,
    );
  });
});
