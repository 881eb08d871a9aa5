// Stand-ins for the command-line AI tools, written into a fresh folder that the tests put first
// on the program's PATH. What a tool is given to keep (its prompt, its process group) goes to the
// folder's "kept" folder.
import { chmod, mkdir, mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/**
 * A `codex` signed in with a ChatGPT account. Its chat run keeps the prompt, runs `whileHanging`
 * (shell lines) while the file "hang" exists, and then writes `answer` as its last message.
 */
export function codexScript(kept, { whileHanging, answer }) {
  return `#!/bin/sh
case "$1" in
  --version) echo 'codex-cli 0.99.0';;
  login) echo 'Logged in using ChatGPT';;
  exec)
    /bin/cat > '${kept}/prompt.txt'
    last=; previous=
    for argument in "$@"; do [ "$previous" = --output-last-message ] && last=$argument; previous=$argument; done
    if [ -e '${kept}/hang' ]; then
${whileHanging}
    fi
    printf '${answer}' > "$last";;
esac
`;
}

/**
 * Writes each tool of `scripts` (name → its script, made from the "kept" folder) into a new
 * folder named after `prefix`; answers the folder, its "bin" and its "kept".
 */
export async function writeStandInTools(prefix, scripts) {
  const root = await mkdtemp(join(tmpdir(), prefix));
  const bin = join(root, 'bin');
  const kept = join(root, 'kept');
  await mkdir(bin);
  await mkdir(kept);
  for (const [name, script] of Object.entries(scripts)) {
    await writeFile(join(bin, name), script(kept));
    await chmod(join(bin, name), 0o755);
  }
  return { root, bin, kept };
}
